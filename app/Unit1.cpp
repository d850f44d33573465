#include "Unit1.h"

#include "SearchEngines.h"
#include "shell/Shell.h"
#include "text/Codepage936.h"
#include "ui_Unit1.h"
#include "vcl/Dialogs.h"

TForm1 *Form1 = nullptr;

TForm1::TForm1(QWidget *parent) : vcl::TForm(parent), ui(std::make_unique<Ui::TForm1>()) {
  ui->setupUi(this);
  const QString declaredEngine = ui->ComboBox1->currentText();
  for (const auto &engine : search::SearchEngines)
    ui->ComboBox1->addItem(text::FromCp936(engine.displayName));
  ui->ComboBox1->setCurrentText(declaredEngine);
  Load();
  ui->Edit1->setFocus();
}

TForm1::~TForm1() = default;

void TForm1::SkinButton1Click() { search::RunSearchCommand(*this); }

void TForm1::SkinButton3Click() { close(); }

QString TForm1::QueryText() const { return ui->Edit1->text(); }

QString TForm1::EngineText() const { return ui->ComboBox1->currentText(); }

void TForm1::ShowMessage(const QString &text) { vcl::ShowMessage(text); }

void TForm1::OpenAddress(const std::string &address) {
  shell::ShellExecuteA(winId(), nullptr, address.c_str(), nullptr, nullptr, shell::SW_SHOWNORMAL);
}
