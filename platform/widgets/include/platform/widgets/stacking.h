#pragma once

// Windows outside the book's forms that stay in front of them while they
// show (a video's picture): whatever window the book brings forward, these
// come forward again after it, each with the one window it stays behind (the
// player whose buttons must stay in reach).

class QWidget;

// From now on, while `window` shows; it leaves by itself when destroyed.
void KeepInFront(QWidget* window, QWidget* behind = nullptr);
void BringKeptInFront();
