#pragma once

#include "platform/form.h"

// The section palettes: one entry per page of a section.
class TForm8 : public TForm {
  public:
    explicit TForm8(TComponent* owner);
    String ClassName() const override { return "TForm8"; }
};

class TForm10 : public TForm {
  public:
    explicit TForm10(TComponent* owner);
    String ClassName() const override { return "TForm10"; }
};

class TForm11 : public TForm {
  public:
    explicit TForm11(TComponent* owner);
    String ClassName() const override { return "TForm11"; }
};

class TForm12 : public TForm {
  public:
    explicit TForm12(TComponent* owner);
    String ClassName() const override { return "TForm12"; }
};

class TForm13 : public TForm {
  public:
    explicit TForm13(TComponent* owner);
    String ClassName() const override { return "TForm13"; }
};
