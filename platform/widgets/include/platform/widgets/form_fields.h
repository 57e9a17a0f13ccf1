#pragma once

// A form's controls and handlers, said once. A window lists them in two
// macros of its header,
//
//   #define TFORM7_FIELDS(F) F(TButton, Button1) F(TPanel, Panel1) ...
//   #define TFORM7_HANDLERS(H) H(Panel2Click) H(Panel6MouseMove, TShiftState, int, int) ...
//
// and the same lists declare the members in the class body
// (BOOK_FORM_MEMBERS, which also gives the class's name) and bind them to
// the names its layout uses, in its constructor (BOOK_FORM_BIND). A handler takes the sender, then
// the argument types given after its name. The layout stays the only other place that names them,
// as it must.

#include <algorithm>
#include <cstddef>

#include "platform/widgets/form.h"

// A class's name as a template argument, for windows that differ only in
// what a template is given: class TForm2 : public TPageWindowOf<..., "TForm2">.
template <std::size_t N>
struct TClassName {
    char text[N];
    constexpr TClassName(const char (&name)[N]) { std::copy_n(name, N, text); }
};

#define BOOK_FORM_FIELD_MEMBER(Type, name) Type* name = nullptr;
#define BOOK_FORM_HANDLER_MEMBER(name, ...) void name(TObject* Sender __VA_OPT__(, ) __VA_ARGS__);
#define BOOK_FORM_FIELD_BIND(Type, name) Field(#name, name);
#define BOOK_FORM_HANDLER_BIND(name, ...) Handler(#name, &BookFormSelf::name);

// In the class body, public: the class's name (which names its layout too),
// the fields and the handlers' declarations.
#define BOOK_FORM_MEMBERS(Class, FIELDS, HANDLERS) \
    using BookFormSelf = Class;                    \
    BOOK_COMPONENT_NAME(Class)                     \
    FIELDS(BOOK_FORM_FIELD_MEMBER)                 \
    HANDLERS(BOOK_FORM_HANDLER_MEMBER)

// In the constructor: each field and handler under its layout name.
#define BOOK_FORM_BIND(FIELDS, HANDLERS) \
    FIELDS(BOOK_FORM_FIELD_BIND)         \
    HANDLERS(BOOK_FORM_HANDLER_BIND)

// For a form without handlers of its own.
#define BOOK_FORM_NO_HANDLERS(H)
