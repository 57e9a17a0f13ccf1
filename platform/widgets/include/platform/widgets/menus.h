#pragma once

// The main menu: a bar of items, each with a drop-down of items that carry
// captions, shortcuts and click handlers.

#include <memory>
#include <vector>

#include "platform/core/component.h"

class MenuKeys;
class QMenuBar;
class QWidget;

class TMenuItem : public TComponent {
  public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;
    // A menu item has no place in the designer: none of the properties
    // every component has.
    BOOK_COMPONENT_CLASS(TMenuItem)
    TNesting Holds() const override { return TNesting::MenuItems; }
    String PlaceIn(TComponent& parent) override;

    const String& Caption() const { return caption_; }
    void SetCaption(const String& c) { caption_ = c; }
    // Key code with 0x4000 for Ctrl, 0x2000 for Shift, 0x8000 for Alt; 0 for none.
    int ShortCut() const { return shortCut_; }
    void SetShortCut(int s) { shortCut_ = s; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }
    bool IsSeparator() const { return caption_ == "-"; }

    TMenuItem* Parent() const { return parent_; }
    const std::vector<TMenuItem*>& Items() const { return items_; }
    void Add(TMenuItem* item);

    TNotifyEvent OnClick;
    // Runs this item's click handler.
    void Click();
    // Runs the click handlers from the bar item down to this one, stopping
    // at a disabled item: what a shortcut does.
    void ClickPath();

  private:
    friend class TMainMenu;
    String caption_;
    int shortCut_ = 0;
    bool enabled_ = true;
    TMenuItem* parent_ = nullptr;
    std::vector<TMenuItem*> items_;
    // A bar item's drop-down, while its bar lives.
    struct DropDown;
    std::unique_ptr<DropDown> dropDown_;
};

class TMainMenu : public TComponent {
  public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;
    BOOK_COMPONENT_NAME(TMainMenu)
    TNesting Holds() const override { return TNesting::MenuItems; }

    // The items of the menu bar.
    TMenuItem* Items() { return &root_; }
    // Opens the drop-down of a bar item, as its Alt+letter does.
    void Popup(TMenuItem* barItem);

  private:
    // The form builds the bar in its window (TForm::SetMenu): opening a
    // drop-down runs its bar item's handler first; shortcuts act from every
    // window of the application.
    friend class TForm;
    QMenuBar* BuildMenuBar(QWidget* window);

    TMenuItem root_;
    // The bar, while its window lives.
    struct BarOfWindow;
    std::unique_ptr<BarOfWindow> bar_;
    MenuKeys* keys_ = nullptr;
};

// "Ctrl+F1" for a stored shortcut value.
String ShortCutToText(int shortCut);

// Registers the classes above for the layouts.
void RegisterMenuClasses();
