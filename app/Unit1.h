#pragma once

#include "SearchCommand.h"
#include "vcl/Form.h"

#include <memory>

namespace Ui {
class TForm1;
}

// The search bar: a borderless, always-on-top strip with the engine box,
// the query box and the skin buttons.
class TForm1 : public vcl::TForm, private search::SearchBar {
  Q_OBJECT
public:
  explicit TForm1(QWidget *parent = nullptr);
  ~TForm1() override;

  const Ui::TForm1 &Controls() const { return *ui; }

public slots:
  void SkinButton1Click();
  void SkinButton3Click();

private:
  QString QueryText() const override;
  QString EngineText() const override;
  void ShowMessage(const QString &text) override;
  void OpenAddress(const std::string &address) override;

  std::unique_ptr<Ui::TForm1> ui;
};

extern TForm1 *Form1;
