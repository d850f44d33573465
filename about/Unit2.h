#pragma once

#include "about/LogoCycle.h"
#include "platform/vcl/Form.h"

#include <memory>

namespace Ui {
class TForm2;
}

// The about window: version, terms of use and support contact beside a
// logo that alternates between logo1.bmp and logo2.bmp once a second. It is
// created hidden and its timer runs from creation on, shown or not; closing
// it only hides it.
class TForm2 : public vcl::TForm {
  Q_OBJECT
public:
  explicit TForm2(QWidget *parent = nullptr);
  ~TForm2() override;

  // The window's controls, its labels sized to their texts as when shown
  // (a hidden window leaves them unmeasured).
  const Ui::TForm2 &Controls() const;

  // Shows the window, not modal, at the front (or back from minimised). The
  // window keeps its place, its picture and its timer; when it is already
  // shown nothing changes: it stays where it is in the stacking order and
  // takes no focus.
  void ShowAbout();

  // Gives the window its icon when it is first shown.
  void setVisible(bool visible) override;

public slots:
  void Timer1Timer();

private:
  std::unique_ptr<Ui::TForm2> ui;
  about::LogoCycle logoCycle_;
};

extern TForm2 *Form2;
