#pragma once

#include "platform/base/Handlers.h"

#include <QApplication>
#include <QIcon>
#include <QString>
#include <qwindowdefs.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace vcl {

class TForm;

// The application object: title, the forms it owns, the main form, the
// message loop, minimise/restore and the program's icon.
class TApplication : public QApplication {
  Q_OBJECT
public:
  TApplication(int &argc, char **argv);
  ~TApplication() override;

  void Initialize();
  void SetTitle(const QString &title);
  QString Title() const { return title_; }
  QIcon Icon() const { return windowIcon(); }

  // Creates a form the application owns; the first one is the main form,
  // whose closing ends the program.
  template <typename Form> void CreateForm(Form *&reference) {
    reference = new Form();
    Adopt(reference);
  }
  TForm *MainForm() const { return mainForm_; }

  // Shows the main form and runs the message loop until it closes.
  int Run();

  void Minimize();
  void Restore();

  // The window that carries the program's taskbar entry: the main form's.
  WId Handle() const;
  // The program's icon as a handle of the icon store (user::IconFromHandle).
  std::uint32_t IconHandle();

  // Last line of defence: an exception thrown by a handler that was not run
  // through vcl::RunHandler is caught here and reported.
  bool notify(QObject *receiver, QEvent *event) override;

private:
  void Adopt(TForm *form);

  QString title_;
  TForm *mainForm_ = nullptr;
  std::vector<TForm *> forms_;
  std::uint32_t iconHandle_ = 0;
  std::optional<ApplicationExceptionReport> exceptionReport_;
};

extern TApplication *Application;

} // namespace vcl
