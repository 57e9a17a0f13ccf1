#pragma once

// The window registry: one reference per application window, filled once at
// start-up in creation order and never changed. Every handler reaches the
// other windows through these. Header-only, so any layer may name a window
// without depending on the start-up code.

class TForm5;
class TForm7;
class TForm8;
class TForm10;
class TForm11;
class TForm12;
class TForm13;
class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm6;
class TBtnRightDlg;
class TForm14;
class TFORM15;
class Tform16;
class Tsplashscreen;

inline TForm5* Form5 = nullptr;
inline TForm7* Form7 = nullptr;
inline TForm8* Form8 = nullptr;
inline TForm10* Form10 = nullptr;
inline TForm11* Form11 = nullptr;
inline TForm12* Form12 = nullptr;
inline TForm13* Form13 = nullptr;
inline TForm1* Form1 = nullptr;
inline TForm2* Form2 = nullptr;
inline TForm3* Form3 = nullptr;
inline TForm4* Form4 = nullptr;
inline TForm6* Form6 = nullptr;
inline TBtnRightDlg* BtnRightDlg = nullptr;
inline TForm14* Form14 = nullptr;
inline TFORM15* FORM15 = nullptr;
inline Tform16* form16 = nullptr;

// Held during start-up only.
inline Tsplashscreen* splashscreen = nullptr;
