#pragma once

// The book's sixteen windows, in one table: each row gives the entry's
// name, the window's class (which names its layout too) and the member it
// fills. Start-up creates them in the table's order; commands are given the
// windows they act on through BookWindows, never through globals or names.
//
// Only forward declarations: a layer names a window here without depending
// on the layer that defines its class. `Form()` reaches any window as a plain
// TForm; `->` needs the class's own header.

#include <tuple>

class TForm;
class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm6;
class TForm7;
class TForm8;
class TForm10;
class TForm11;
class TForm12;
class TForm13;
class TForm14;
class TFORM15;
class Tform16;
class TBtnRightDlg;

template <class T>
class BookWindow {
  public:
    using Class = T;
    T* operator->() const { return typed_; }
    T& operator*() const { return *typed_; }
    operator T*() const { return typed_; }
    // Instantiated where T is complete: there the window converts to TForm.
    BookWindow& operator=(T* window) {
        typed_ = window;
        form_ = window;
        return *this;
    }
    TForm& Form() const { return *form_; }
    TForm* AsForm() const { return form_; }  // null until created

  private:
    T* typed_ = nullptr;
    TForm* form_ = nullptr;
};

struct BookWindows {
    BookWindow<TForm5> main;  // the cover
    BookWindow<TForm7> contents;
    BookWindow<TForm8> palette1;
    BookWindow<TForm10> palette2;
    BookWindow<TForm11> palette3;
    BookWindow<TForm12> palette4;
    BookWindow<TForm13> lettersPalette;
    BookWindow<TForm1> part1;
    BookWindow<TForm2> part2;
    BookWindow<TForm3> part3;
    BookWindow<TForm4> part4;
    BookWindow<TForm6> letters;  // preface, letters, scribbles and afterword
    BookWindow<TBtnRightDlg> player;
    BookWindow<TForm14> about;
    BookWindow<TFORM15> dedication;
    BookWindow<Tform16> help;
};

template <class T>
struct BookWindowRow {
    const char* entry;      // the window's name
    const char* className;  // its class, and the name of its layout
    BookWindow<T> BookWindows::*member;
};

// Creation order.
inline constexpr std::tuple kBookWindowTable{
    BookWindowRow<TForm5>{"Form5", "TForm5", &BookWindows::main},
    BookWindowRow<TForm7>{"Form7", "TForm7", &BookWindows::contents},
    BookWindowRow<TForm8>{"Form8", "TForm8", &BookWindows::palette1},
    BookWindowRow<TForm10>{"Form10", "TForm10", &BookWindows::palette2},
    BookWindowRow<TForm11>{"Form11", "TForm11", &BookWindows::palette3},
    BookWindowRow<TForm12>{"Form12", "TForm12", &BookWindows::palette4},
    BookWindowRow<TForm13>{"Form13", "TForm13", &BookWindows::lettersPalette},
    BookWindowRow<TForm1>{"Form1", "TForm1", &BookWindows::part1},
    BookWindowRow<TForm2>{"Form2", "TForm2", &BookWindows::part2},
    BookWindowRow<TForm3>{"Form3", "TForm3", &BookWindows::part3},
    BookWindowRow<TForm4>{"Form4", "TForm4", &BookWindows::part4},
    BookWindowRow<TForm6>{"Form6", "TForm6", &BookWindows::letters},
    BookWindowRow<TBtnRightDlg>{"BtnRightDlg", "TBtnRightDlg", &BookWindows::player},
    BookWindowRow<TForm14>{"Form14", "TForm14", &BookWindows::about},
    BookWindowRow<TFORM15>{"FORM15", "TFORM15", &BookWindows::dedication},
    BookWindowRow<Tform16>{"form16", "Tform16", &BookWindows::help},
};

// Calls f(row) for every row, in creation order.
template <class F>
void ForEachBookWindow(F&& f) {
    std::apply([&](const auto&... row) { (f(row), ...); }, kBookWindowTable);
}
