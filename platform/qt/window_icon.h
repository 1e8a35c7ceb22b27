// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QImage>
#include <future>
#include <vector>

namespace platform::qt {

// The program's icon images, one for each size it is drawn in (title bar, task bar, switcher),
// decoded on a thread of their own: decoding them costs about as much as building the window,
// which goes on meanwhile.
std::future<std::vector<QImage>> ReadProgramIconImages();

// The icon made of those images (pixmaps are made on the window's thread).
QIcon ProgramIcon(const std::vector<QImage>& images);

}  // namespace platform::qt
