#pragma once

// A form of the tests' own, built from layout text that a test writes: its
// handlers note what reached them, in order.

#include <string>
#include <vector>

#include "platform/layout/layout.h"
#include "platform/widgets/form.h"

class TTestForm : public TForm {
  public:
    explicit TTestForm(TComponent* owner) : TForm(owner) {
        Handler("Moved", &TTestForm::Moved);
        Handler("Clicked", &TTestForm::Clicked);
    }
    String ClassName() const override { return "TTestForm"; }

    // A 300 x 200 client at 96 dpi around the body; the head takes lines 1-5,
    // so the body starts on line 6 of `file`.
    void Load(const String& body, const String& pictures = ":/pictures",
              const String& file = "test.layout") {
        LoadFormFromText(*this,
                         "object F: TTestForm\n"
                         "  ClientWidth = 300\n  ClientHeight = 200\n"
                         "  PixelsPerInch = 96\n  TextHeight = 13\n" +
                             body + "end\n",
                         file, pictures);
    }

    void Moved(TObject* s, TShiftState, int x, int y) {
        events.push_back(dynamic_cast<TComponent*>(s)->Name() + " move " + std::to_string(x) + "," +
                         std::to_string(y));
    }
    void Clicked(TObject* s) { events.push_back(dynamic_cast<TComponent*>(s)->Name() + " click"); }

    std::vector<String> events;
};
