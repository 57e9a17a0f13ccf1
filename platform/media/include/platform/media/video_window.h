#pragma once

#include <cstdint>
#include <memory>
#include <string>

class QPoint;
class QWidget;

// The window a video's pictures are drawn in: the player's, kept in front
// of the book's windows while it shows, except the player itself, which
// stays in front of it so that its buttons stay in reach. Sized to the
// picture and placed beside the player when a video opens. The media system
// draws into it (the video overlay); the toolkit never paints it. It lives
// as long as its player: a media system's output that hangs may still hold
// it.
class TVideoWindow {
  public:
    TVideoWindow();
    ~TVideoWindow();
    TVideoWindow(const TVideoWindow&) = delete;
    TVideoWindow& operator=(const TVideoWindow&) = delete;

    // The player's window, which it stays behind.
    void SetOwner(QWidget* owner);
    // The native window for the media system; made now, on the UI thread.
    std::uintptr_t Handle();
    // Shows a picture of this size, named after the file.
    void Show(int width, int height, const std::string& fileName);
    // Back on the screen (and in front) if the reader closed it.
    void Reshow();
    void Hide();

  private:
    QPoint Place(int width, int height) const;
    struct Window;
    std::unique_ptr<Window> window_;
    QWidget* owner_ = nullptr;
    bool shown_ = false;  // a video is open in it
};
