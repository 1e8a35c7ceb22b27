// SPDX-License-Identifier: MIT
// The window and the save dialog on Windows' own platform plug-in, as a Windows user sees them:
// the window's font drawn by the system's font engine, the system's own file dialog.
#include <windows.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTranslator>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "platform/qt/dialog_builders.h"
#include "platform/qt/qt_application.h"
#include "platform/qt/qt_compat.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_gui_compat.h"
#include "platform/qt/qt_main_view.h"
#include "platform/qt/qt_translation.h"
#include "platform/qt/window_fonts.h"

namespace {

using namespace Qt::StringLiterals;
using platform::qt::QtMainView;

// How many pixels a font inks for `text`, drawn black on white by the platform's font engine:
// every pixel darkened by at least an eighth, so that an antialiased stroke counts by its width.
int InkedPixels(const QFont& font, const QString& text) {
  const QFontMetrics metrics(font);
  QImage image(metrics.horizontalAdvance(text) + 8, metrics.height() + 8, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(4, 4 + metrics.ascent(), text);
  painter.end();
  int inked = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      inked += qGray(image.pixel(x, y)) <= 224 ? 1 : 0;
    }
  }
  return inked;
}

// The text a widget shows, without the "&" that marks its access key.
QString Caption(const QWidget& widget) {
  QString text;
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    text = label->text();
  } else if (const auto* button = qobject_cast<const QPushButton*>(&widget)) {
    text = button->text();
  } else if (const auto* group = qobject_cast<const QGroupBox*>(&widget)) {
    text = group->title();
  }
  return text.remove(u'&');
}

const char* const kCaptioned[] = {"lblBase",    "gpbParametros", "CHBLoginSA", "btnGerar",
                                  "btnImporta", "btnBaseVazia",  "Label1"};

TEST(WindowsPlatform, TheWindowsFontIsAFaceTheSystemDrawsWhole) {
  ASSERT_EQ(QGuiApplication::platformName(), u"windows");
  QtMainView view;
  const QString family = platform::qt::WindowFontFamily();
  EXPECT_TRUE(platform::qt::compat::IsSmoothlyScalable(family)) << family.toStdString();
  for (const char* name : kCaptioned) {
    SCOPED_TRACE(name);
    const QFont font = view.Find<QWidget>(QString::fromLatin1(name))->font();
    EXPECT_EQ(QFontInfo(font).family(), family);
  }
}

// The system's theme gives message boxes, menus and dialogs fonts of their own, which Wine draws
// in a serif face: they take the main window's instead.
TEST(WindowsPlatform, DialogsAndTheMenuTakeTheWindowsFont) {
  QtMainView view;
  const auto box = platform::qt::BuildMessageBox(view.Window(), platform::MessageKind::kError,
                                                 "Falhou", "Detalhes");
  const auto input =
      platform::qt::BuildInputDialog(view.Window(), {"Título", "Base:", "X", 255, "OK", "Cancela"});
  const std::pair<const char*, const QWidget*> shown[] = {
      {"message box text", box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))},
      {"input dialog label", input->findChild<QLabel*>()},
      {"context menu", view.Find<QWidget>(QStringLiteral("ppmCpa"))}};
  for (const auto& [what, widget] : shown) {
    ASSERT_NE(widget, nullptr) << what;
    EXPECT_EQ(QFontInfo(widget->font()).family().toStdString(),
              platform::qt::WindowFontFamily().toStdString())
        << what;
  }
}

// Every letter of every caption puts down ink in the font its control shows it in: the face
// Qt fell back to under Wine lost its capital I ("_mportar backup").
TEST(WindowsPlatform, EveryLetterOfEveryCaptionIsDrawn) {
  QtMainView view;
  for (const char* name : kCaptioned) {
    const auto* widget = view.Find<QWidget>(QString::fromLatin1(name));
    const QString caption = Caption(*widget);
    ASSERT_FALSE(caption.isEmpty()) << name;
    for (const QChar letter : caption) {
      if (letter.isLetterOrNumber()) {
        EXPECT_GT(InkedPixels(widget->font(), letter), 2)
            << name << ": \"" << QString(letter).toStdString() << "\" is not drawn";
      }
    }
  }
}

TEST(WindowsPlatform, BoldCaptionsAreDrawnBolder) {
  QtMainView view;
  for (const char* name : {"lblBase", "gpbParametros", "CHBLoginSA", "Label1"}) {
    SCOPED_TRACE(name);
    const auto* widget = view.Find<QWidget>(QString::fromLatin1(name));
    QFont regular = widget->font();
    ASSERT_TRUE(QFontInfo(regular).bold());
    regular.setBold(false);
    const QString caption = Caption(*widget);
    EXPECT_GT(InkedPixels(widget->font(), caption), 1.2 * InkedPixels(regular, caption));
  }
}

TEST(WindowsPlatform, TheWindowsFrameIsCentredOnTheScreen) {
  QtMainView view;
  view.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.Window()));
  RECT frame{};
  ASSERT_TRUE(::GetWindowRect(reinterpret_cast<HWND>(view.Window()->winId()), &frame));
  ASSERT_GT(frame.bottom - frame.top, view.Window()->height()) << "the frame has a title bar";
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromRect(&frame, MONITOR_DEFAULTTOPRIMARY), &monitor));
  const RECT& area = monitor.rcWork;
  EXPECT_NEAR((frame.left + frame.right) / 2.0, (area.left + area.right) / 2.0, 1);
  EXPECT_NEAR((frame.top + frame.bottom) / 2.0, (area.top + area.bottom) / 2.0, 1);
}

// The visible top-level windows of this process other than `except`, and their titles.
std::vector<std::pair<HWND, std::wstring>> OtherWindows(HWND except) {
  struct Found {
    HWND except;
    std::vector<std::pair<HWND, std::wstring>> windows;
  } found{except, {}};
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& state = *reinterpret_cast<Found*>(data);
        DWORD process = 0;
        ::GetWindowThreadProcessId(window, &process);
        if (process == ::GetCurrentProcessId() && window != state.except &&
            ::IsWindowVisible(window)) {
          wchar_t title[256] = {};
          ::GetWindowTextW(window, title, 256);
          state.windows.emplace_back(window, title);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.windows;
}

// The system's save dialog, opened without a title of its own, shows Qt's, in Portuguese as on
// Linux, not the system's own English one.
TEST(WindowsPlatform, TheSystemsSaveDialogCarriesItsTitle) {
  QTranslator portuguese;
  // Beside the executable, as the program's folder holds them.
  ASSERT_TRUE(platform::qt::InstallQtTranslation(
      portuguese, QCoreApplication::applicationDirPath() + u"/translations"_s));
  QWidget owner;
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  const HWND ownerWindow = reinterpret_cast<HWND>(owner.winId());
  platform::qt::QtApplication application(*qApp, {});
  platform::qt::QtDialogs dialogs(&owner, application);

  std::atomic<bool> closed = false;
  std::wstring title;
  std::thread watcher([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      for (const auto& [window, text] : OtherWindows(ownerWindow)) {
        title = text;
        ::PostMessageW(window, WM_CLOSE, 0, 0);
        closed = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  platform::FileDialogSettings settings;
  settings.filterDescription = "Arquivos de backup";
  settings.filterPattern = "*.bak";
  const auto chosen = dialogs.SaveFile(settings, "VENDAS.bak");
  watcher.join();
  ASSERT_TRUE(closed) << "no save dialog was seen";
  EXPECT_FALSE(chosen.has_value());
  EXPECT_EQ(QString::fromStdWString(title), u"Salvar como"_s);
  QCoreApplication::removeTranslator(&portuguese);
}

}  // namespace
