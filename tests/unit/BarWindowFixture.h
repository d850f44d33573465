#pragma once

#include "app/Unit1.h"
#include "ui_Unit1.h"

#include <QTest>

#include <memory>

// A new search bar for each test function of a widget test. The test class
// derives from it beside QObject, shows the bar from init() with
// QVERIFY(ShowNewBar()) and closes it from cleanup() with CloseBar().
class BarWindowFixture {
protected:
  enum class ShownWhen { Exposed, Active };

  // Makes a new bar and shows it; returns whether it came onto the screen
  // (Exposed) or also took the keyboard focus (Active) in time.
  [[nodiscard]] bool ShowNewBar(ShownWhen shownWhen = ShownWhen::Exposed) {
    form = std::make_unique<TForm1>();
    form->show();
    return shownWhen == ShownWhen::Active ? QTest::qWaitForWindowActive(form.get())
                                          : QTest::qWaitForWindowExposed(form.get());
  }

  void CloseBar() { form.reset(); }

  const Ui::TForm1 &ui() const { return form->Controls(); }

  std::unique_ptr<TForm1> form;
};
