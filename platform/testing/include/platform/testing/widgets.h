#pragma once

// The toolkit's side of the platform, for tests only: the widgets behind
// forms and controls (WindowOf, WidgetOf), the images of pictures and the
// menu bars, which the platform keeps in headers of its own that the layers
// above never see. A test reaches them through this.

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/core/toolkit_picture.h"
#include "platform/widgets/peer.h"
#include "platform/widgets/toolkit_font.h"
#include "platform/windowing/window_manager.h"
