#pragma once

// Push buttons, bitmap buttons, radio buttons and the list box: windowed
// controls backed by the toolkit's own widgets.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/picture.h"
#include "platform/widgets/control.h"

class TButton : public TWinControl {
  public:
    explicit TButton(TComponent* owner);
    BOOK_COMPONENT_CLASS(TButton)
    bool Default() const { return default_; }
    void SetDefault(bool on) { default_ = on; }
    bool Cancel() const { return cancel_; }
    void SetCancel(bool on) { cancel_ = on; }
    void SetCaption(const String& caption) override;

  protected:
    void FontChanged() override;
    void ColorChanged() override {}

  private:
    bool default_ = false;
    bool cancel_ = false;
};

// A push button with a picture left of its caption.
class TBitBtn : public TButton {
  public:
    explicit TBitBtn(TComponent* owner);
    ~TBitBtn() override;
    BOOK_COMPONENT_CLASS(TBitBtn)
    TPicture& Glyph() { return glyph_; }
    const TPicture& Glyph() const { return glyph_; }
    int Margin() const { return margin_; }  // glyph from the left edge; -1 centres
    void SetMargin(int m) {
        margin_ = m;
        Invalidate();
    }
    int Spacing() const { return spacing_; }
    void SetSpacing(int s) {
        spacing_ = s;
        Invalidate();
    }
    void ChangeScale(int m, int d) override;
    // The whole button in the classic look: face, frame, glyph, caption and
    // the focus mark. `framed` is the default button's dark outline.
    void PaintButton(TCanvas& p, bool down, bool framed, bool focused) const;

  private:
    void PaintContent(TCanvas& p) const;
    // The glyph with its lower-left pixel's colour see-through.
    const QPixmap& TransparentGlyph() const;
    TPicture glyph_;
    mutable std::unique_ptr<QPixmap> transparentGlyph_;
    mutable std::int64_t transparentGlyphKey_ = 0;  // of the glyph's image it was made from
    int margin_ = -1;
    int spacing_ = 4;
};

// Checked by the reader; at most one checked among its parent's radio
// buttons. OnClick runs when it becomes checked, by pointer, key or code.
class TRadioButton : public TWinControl {
  public:
    explicit TRadioButton(TComponent* owner);
    BOOK_COMPONENT_CLASS(TRadioButton)
    bool Checked() const;
    void SetChecked(bool on);
    void SetCaption(const String& caption) override;
    // An arrow, Home or End key (a toolkit key code) pressed on this button:
    // moves to another button of its group and checks it. False for other keys.
    bool MoveInGroup(int qtKey);

  protected:
    void FontChanged() override;
    void ColorChanged() override;
};

class TListBox : public TWinControl {
  public:
    explicit TListBox(TComponent* owner);
    BOOK_COMPONENT_CLASS(TListBox)
    const std::vector<String>& Items() const { return items_; }
    void SetItems(const std::vector<String>& items);
    int ItemIndex() const;
    void SetItemIndex(int i);
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int h);
    void ChangeScale(int m, int d) override;

  protected:
    void FontChanged() override;
    void ColorChanged() override;

  private:
    std::vector<String> items_;
    int itemHeight_ = 16;
};

// Registers the classes above for the layouts.
void RegisterButtonControls();
