#pragma once

// The five page windows. Each holds one panel covering its client area and
// a stack of picture slots in it, ImageN at index N (index 0 unused).

#include <array>

#include "platform/widgets/form.h"
#include "platform/widgets/stdctrls.h"

class TForm1 : public TForm {
  public:
    explicit TForm1(TComponent* owner);
    String ClassName() const override { return "TForm1"; }
    TPanel* Panel1;
    std::array<TImage*, 17> Image{};  // Image16 lies on the window, under Panel1
    TTimer* Timer1;
    void Timer1Timer(TObject* Sender);
};

class TForm2 : public TForm {
  public:
    explicit TForm2(TComponent* owner);
    String ClassName() const override { return "TForm2"; }
    TPanel* Panel1;
    std::array<TImage*, 16> Image{};
};

class TForm3 : public TForm {
  public:
    explicit TForm3(TComponent* owner);
    String ClassName() const override { return "TForm3"; }
    TPanel* Panel1;
    std::array<TImage*, 16> Image{};
};

class TForm4 : public TForm {
  public:
    explicit TForm4(TComponent* owner);
    String ClassName() const override { return "TForm4"; }
    TPanel* Panel1;
    std::array<TImage*, 17> Image{};
    TTimer* Timer1;
};

class TForm6 : public TForm {
  public:
    explicit TForm6(TComponent* owner);
    String ClassName() const override { return "TForm6"; }
    TPanel* Panel1;
    std::array<TImage*, 17> Image{};
    TTimer* Timer1;
};
