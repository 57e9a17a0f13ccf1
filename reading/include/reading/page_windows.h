#pragma once

// The five page windows. Each holds one panel covering its client area and
// a stack of picture slots in it, ImageN at index N (index 0 unused); they
// differ only in their section.

#include <array>

#include "book/windows.h"
#include "platform/widgets/form_fields.h"
#include "platform/widgets/stdctrls.h"
#include "reading/pages.h"

// What every page window shares: its section, its panel, slots named after
// their pages for assistive technology, and a timer where its layout has
// one.
class TPageWindow : public TSectionForm {
  public:
    TPanel* Panel1 = nullptr;
    std::array<TImage*, 17> Image{};
    TTimer* Timer1 = nullptr;  // null where the layout has none

  protected:
    TPageWindow(TComponent* owner, const BookWindows& book, catalogue::Section section);
    void Build() override;
    const BookWindows& book_;

  private:
    void NameSlots();
};

template <catalogue::Section S, TClassName Class>
class TPageWindowOf : public TPageWindow {
  public:
    TPageWindowOf(TComponent* owner, const BookWindows& book) : TPageWindow(owner, book, S) {}
    String ClassName() const override { return Class.text; }
};

// Part 1's window also has a picture under its panel (Image16) and a
// timer's handler.
class TForm1 final : public TPageWindowOf<catalogue::Section::Part1, "TForm1"> {
  public:
    TForm1(TComponent* owner, const BookWindows& book);
    void Timer1Timer(TObject* Sender);

  protected:
    void Build() override;
};
class TForm2 final : public TPageWindowOf<catalogue::Section::Part2, "TForm2"> {
    using TPageWindowOf::TPageWindowOf;
};
class TForm3 final : public TPageWindowOf<catalogue::Section::Part3, "TForm3"> {
    using TPageWindowOf::TPageWindowOf;
};
class TForm4 final : public TPageWindowOf<catalogue::Section::Part4, "TForm4"> {
    using TPageWindowOf::TPageWindowOf;
};
class TForm6 final : public TPageWindowOf<catalogue::Section::Letters, "TForm6"> {
    using TPageWindowOf::TPageWindowOf;
};
