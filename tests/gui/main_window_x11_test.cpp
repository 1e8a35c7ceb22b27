// SPDX-License-Identifier: MIT
// The main window as a window manager frames it and as a user types into it, on a real X server
// with openbox (tools/with-window-manager): its frame's place, its pick lists' font, and what a
// typed letter does to the name the program put into the database box.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <memory>
#include <optional>

#include "catalogue/database_list.h"
#include "fake_application.h"
#include "fake_connection.h"
#include "fake_dialogs.h"
#include "fake_settings.h"
#include "fake_system.h"
#include "platform/ports.h"
#include "platform/qt/qt_compat.h"
#include "platform/qt/qt_main_view.h"
#include "shell/frm_util_bd.h"

namespace {

using namespace Qt::StringLiterals;

constexpr int kWaitMs = 15000;

QString RunTool(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.start(tool, arguments);
  if (!process.waitForFinished(10000) || process.exitCode() != 0) {
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The numbers of a CARDINAL property ("NAME = 1, 2, 3"), empty when it is not set.
QList<int> Cardinals(const QStringList& where, const QString& property) {
  const QString text = RunTool(u"xprop"_s, where + QStringList{u"-notype"_s, property});
  const QRegularExpressionMatch match =
      QRegularExpression(u"= ([0-9, ]+)$"_s, QRegularExpression::MultilineOption).match(text);
  QList<int> numbers;
  if (match.hasMatch()) {
    for (const QString& number : match.captured(1).split(u',')) {
      numbers.append(number.trimmed().toInt());
    }
  }
  return numbers;
}

int XwininfoField(const QString& text, const QString& field) {
  const QRegularExpressionMatch match =
      QRegularExpression(u"^\\s*"_s + QRegularExpression::escape(field) + u":\\s*(-?[0-9]+)"_s,
                         QRegularExpression::MultilineOption)
          .match(text);
  return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The frame the window manager drew around a window, on the screen; nullopt until it framed it.
std::optional<QRect> ManagedFrame(WId window) {
  const QString id = u"0x"_s + QString::number(window, 16);
  const QList<int> extents = Cardinals({u"-id"_s, id}, u"_NET_FRAME_EXTENTS"_s);
  if (extents.size() != 4) {
    return std::nullopt;
  }
  const QString info = RunTool(u"xwininfo"_s, {u"-id"_s, id});
  const QRect client(XwininfoField(info, u"Absolute upper-left X"_s),
                     XwininfoField(info, u"Absolute upper-left Y"_s),
                     XwininfoField(info, u"Width"_s), XwininfoField(info, u"Height"_s));
  return client.adjusted(-extents[0], -extents[2], extents[1], extents[3]);
}

// The area of the screen the window manager leaves to windows.
QRect WorkArea() {
  const QList<int> area = Cardinals({u"-root"_s}, u"_NET_WORKAREA"_s);
  return area.size() >= 4 ? QRect(area[0], area[1], area[2], area[3]) : QRect();
}

QPointF Centre(const QRect& rect) {
  return {rect.x() + rect.width() / 2.0, rect.y() + rect.height() / 2.0};
}

// The program as it starts, on fakes of the server and the system: its real window, shown.
class MainWindowOnX11 : public ::testing::Test {
 protected:
  MainWindowOnX11() {
    connection.results[std::string(catalogue::kDatabaseListQuery)] =
        fakes::FakeConnection::DatabaseList({"VENDAS", "ESTOQUE"});
    connection.results[std::string(catalogue::kServerVersionQuery)] =
        fakes::FakeConnection::VersionRow("8.00.2039");
    dialogs.application = &application;
  }

  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb")
        << "run through tools/with-window-manager";
    form = std::make_unique<shell::TfrmUtilBD>(ports);
    view.Subscribe(form.get());
    form->FormCreate();
    view.Show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return ManagedFrame(view.Window()->winId()).has_value(); },
                                kWaitMs))
        << "the window manager never framed the window";
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.Window(), kWaitMs));
  }

  void TearDown() override { view.Subscribe(nullptr); }

  QString DatabaseText() const { return view.Find<QComboBox>(u"cbbDatabase"_s)->currentText(); }

  // Keys typed on the X server, as a user types them, to the window that has the focus.
  static void TypeOnX(const QStringList& arguments) {
    QProcess xdotool;
    xdotool.start(u"xdotool"_s, arguments);
    ASSERT_TRUE(xdotool.waitForFinished(10000));
    ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
  }

  platform::qt::QtMainView view;
  fakes::FakeDialogs dialogs;
  fakes::FakeApplication application;
  fakes::FakeSystem system;
  fakes::FakeSettings settings;
  fakes::FakeConnection connection;
  platform::Ports ports{view, dialogs, application, system, settings, connection};
  std::unique_ptr<shell::TfrmUtilBD> form;
};

TEST_F(MainWindowOnX11, TheFrameIsCentredOnTheScreen) {
  const QPointF screenCentre = Centre(WorkArea());
  ASSERT_FALSE(WorkArea().isEmpty());
  QRect frame;
  QPointF offset;
  // The window may be placed once more when its frame becomes known.
  const bool centred = QTest::qWaitFor(
      [&] {
        frame = ManagedFrame(view.Window()->winId()).value_or(QRect());
        offset = Centre(frame) - screenCentre;
        return std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1;
      },
      5000);
  EXPECT_TRUE(centred) << "the frame's centre is off by " << offset.x() << ", " << offset.y();
  EXPECT_GT(frame.height(), view.Window()->height()) << "the frame has a title bar";
}

TEST_F(MainWindowOnX11, PickListItemsAreDrawnInTheirBoxsFont) {
  for (const auto& [name, bold] : {std::pair{u"cbbLogin"_s, true}, {u"cbbDatabase"_s, false}}) {
    auto* box = view.Find<QComboBox>(name);
    box->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->view()->isVisible(); }, kWaitMs));
    EXPECT_EQ(QFontInfo(box->view()->font()).bold(), bold) << name.toStdString();
    EXPECT_EQ(box->view()->font(), box->font()) << name.toStdString();
    box->hidePopup();
  }
}

TEST_F(MainWindowOnX11, ALetterTypedReplacesTheNameTheProgramPutInTheBox) {
  ASSERT_EQ(DatabaseText(), u"ESTOQUE");
  TypeOnX({u"type"_s, u"--delay"_s, u"50"_s, u"v"_s});
  EXPECT_TRUE(QTest::qWaitFor([this] { return DatabaseText() != u"ESTOQUE"; }, kWaitMs));
  EXPECT_EQ(DatabaseText(), u"V") << "at start-up";

  // The password panel, closed with Esc, gives the focus back to the box.
  form->mnuDropDatabaseClick();
  ASSERT_TRUE(view.HasFocus(platform::Control::edtSenha));
  TypeOnX({u"key"_s, u"Escape"_s});
  ASSERT_TRUE(
      QTest::qWaitFor([this] { return !view.IsVisible(platform::Control::pnlSenha); }, kWaitMs));
  TypeOnX({u"type"_s, u"--delay"_s, u"50"_s, u"w"_s});
  EXPECT_TRUE(QTest::qWaitFor([this] { return DatabaseText() != u"V"; }, kWaitMs));
  EXPECT_EQ(DatabaseText(), u"W") << "after the password panel";
}

}  // namespace
