// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The controls of the main window that its rules read or change.
enum class Control {
  cbbDatabase,
  cbbLogin,
  gpbParametros,
  btnGerar,
  btnImporta,
  btnBaseVazia,
  pnlSenha,
  edtSenha,
  mnuSetDefaultDatabase,
  mnuDropDatabase,
};

// The passive main window: plain reads and writes of its controls' state. Setting a text or a
// selection from here never raises a change event.
class MainView {
 public:
  virtual ~MainView() = default;

  virtual std::string Text(Control control) const = 0;
  virtual void SetText(Control control, const std::string& text) = 0;

  // Adds items to a list; a database list keeps them sorted by its own locale-aware,
  // case-insensitive comparison.
  virtual void AddItems(Control control, const std::vector<std::string>& items) = 0;
  // Removes the items and the text.
  virtual void ClearItems(Control control) = 0;
  virtual void DeleteItem(Control control, int index) = 0;
  virtual int ItemCount(Control control) const = 0;
  virtual std::string Item(Control control, int index) const = 0;
  // -1 when no item is selected.
  virtual int ItemIndex(Control control) const = 0;
  // Selects an item and shows its text; an index out of range selects nothing.
  virtual void SetItemIndex(Control control, int index) = 0;

  virtual bool IsEnabled(Control control) const = 0;
  virtual void SetEnabled(Control control, bool enabled) = 0;
  virtual bool IsVisible(Control control) const = 0;
  virtual void SetVisible(Control control, bool visible) = 0;
  virtual void SetFocus(Control control) = 0;
  virtual bool HasFocus(Control control) const = 0;
  // Selects the whole text of a box, so that what is typed next replaces it; setting its text
  // or its selected item afterwards ends the selection.
  virtual void SelectAllText(Control control) = 0;

  // True once the window is on the screen.
  virtual bool IsShowing() const = 0;
  virtual void Show() = 0;
};

enum class Key { kEnter, kEscape, kOther };

// What the main window reports; TfrmUtilBD answers each event.
class MainViewEvents {
 public:
  virtual ~MainViewEvents() = default;

  virtual void FormCreate() = 0;
  virtual void FormKeyDown(Key key) = 0;
  virtual void FormKeyUp(Key key) = 0;
  virtual void btnGerarClick() = 0;
  virtual void btnImportaClick() = 0;
  virtual void btnBaseVaziaClick() = 0;
  virtual void cbbDatabaseChange() = 0;
  // Returns the character that reaches the box in place of the typed one.
  virtual char32_t cbbDatabaseKeyPress(char32_t character) = 0;
  virtual void cbbLoginChange() = 0;
  virtual void ppmCpaPopup() = 0;
  virtual void mnuSetDefaultDatabaseClick() = 0;
  virtual void mnuDropDatabaseClick() = 0;
  virtual void pnlSenhaExit() = 0;
};

enum class MessageKind { kQuestion, kError, kWarning, kInformation };
enum class Answer { kYes, kNo, kOk };

// How a file dialog is set up. An empty title is the platform's default one.
struct FileDialogSettings {
  std::string title;
  std::string filterDescription;
  std::string filterPattern;
  std::string defaultExtension;
  bool overwritePrompt = false;
  bool readOnlyCheckBoxHidden = true;
  bool resizable = true;
  std::string initialFolder;
};

struct InputDialogSettings {
  std::string caption;
  std::string prompt;
  std::string value;
  int maxLength = 255;
  std::string okText;
  std::string cancelText;
};

// Modal dialogs owned by the main window, captioned with the application title.
class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // A question has Yes (the default) and No only; the other kinds have OK.
  virtual Answer ShowMessage(MessageKind kind, const std::string& text) = 0;
  // An error with OK whose details, shown on request below the text, say more.
  virtual void ShowError(const std::string& text, const std::string& details) = 0;
  // The chosen path, or nullopt when cancelled.
  virtual std::optional<std::string> SaveFile(const FileDialogSettings& settings,
                                              const std::string& proposedName) = 0;
  virtual std::optional<std::string> OpenFile(const FileDialogSettings& settings,
                                              const std::string& presetName) = 0;
  // Centred on the screen; the value comes selected. Cancelled at once, without waiting,
  // when termination has already been requested.
  virtual std::optional<std::string> InputQuery(const InputDialogSettings& settings) = 0;
};

// The application object: its title, its arguments and the termination request.
class Application {
 public:
  virtual ~Application() = default;

  virtual void SetTitle(const std::string& title) = 0;
  // The arguments after the program's own name, split the platform's usual way.
  virtual std::vector<std::string> Arguments() const = 0;
  // Takes effect when control returns to the event loop.
  virtual void RequestTermination() = 0;
  virtual bool TerminationRequested() const = 0;
  // Runs the event loop until termination is requested; returns at once when it already was.
  virtual int Run() = 0;
};

}  // namespace platform
