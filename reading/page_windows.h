#pragma once

// The five page windows. Each holds one panel covering its client area and
// a stack of picture slots in it, ImageN at index N (index 0 unused).

#include <array>

#include "book/windows.h"
#include "platform/widgets/form.h"
#include "platform/widgets/stdctrls.h"
#include "reading/pages.h"

// What every page window shares: its section, and slots named after their
// pages for assistive technology.
class TPageWindow : public TSectionForm {
  public:
    TPageWindow(TComponent* owner, const BookWindows& book, catalogue::Section section);

  protected:
    void Build() override;
    const BookWindows& book_;

  private:
    void NameSlots();
};

class TForm1 : public TPageWindow {
  public:
    TForm1(TComponent* owner, const BookWindows& book);
    String ClassName() const override { return "TForm1"; }
    TPanel* Panel1;
    std::array<TImage*, 17> Image{};  // Image16 lies on the window, under Panel1
    TTimer* Timer1;
    void Timer1Timer(TObject* Sender);

  protected:
    void Build() override;
};

class TForm2 : public TPageWindow {
  public:
    TForm2(TComponent* owner, const BookWindows& book);
    String ClassName() const override { return "TForm2"; }
    TPanel* Panel1;
    std::array<TImage*, 16> Image{};
};

class TForm3 : public TPageWindow {
  public:
    TForm3(TComponent* owner, const BookWindows& book);
    String ClassName() const override { return "TForm3"; }
    TPanel* Panel1;
    std::array<TImage*, 16> Image{};
};

class TForm4 : public TPageWindow {
  public:
    TForm4(TComponent* owner, const BookWindows& book);
    String ClassName() const override { return "TForm4"; }
    TPanel* Panel1;
    std::array<TImage*, 17> Image{};
    TTimer* Timer1;
};

class TForm6 : public TPageWindow {
  public:
    TForm6(TComponent* owner, const BookWindows& book);
    String ClassName() const override { return "TForm6"; }
    TPanel* Panel1;
    std::array<TImage*, 17> Image{};
    TTimer* Timer1;
};
