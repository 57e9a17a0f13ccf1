#pragma once

// The toolkit's side of the platform, for tests only: the platform's own
// headers name the widgets behind forms and controls (Window(), Handle()),
// the images of pictures and the menu bars without the toolkit's headers,
// which the layers above never see. A test reaches them through this.

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/widgets/peer.h"
