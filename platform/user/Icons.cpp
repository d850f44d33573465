#include "platform/user/Icons.h"

#include <QCoreApplication>

#include <map>

namespace user {
namespace {

struct Store {
  std::map<HICON, QIcon> icons;
  HICON last = 0;
  bool cleanupRegistered = false;
};

Store &TheStore() {
  static Store store;
  return store;
}

// Icons hold pixmaps, which must go before the application does.
void ForgetIcons() {
  TheStore().icons.clear();
  TheStore().cleanupRegistered = false;
}

} // namespace

HICON AddIcon(const QIcon &icon) {
  Store &store = TheStore();
  if (!store.cleanupRegistered && QCoreApplication::instance() != nullptr) {
    qAddPostRoutine(ForgetIcons);
    store.cleanupRegistered = true;
  }
  store.icons.emplace(++store.last, icon);
  return store.last;
}

QIcon IconFromHandle(HICON handle) {
  const auto &icons = TheStore().icons;
  const auto found = icons.find(handle);
  return found == icons.end() ? QIcon() : found->second;
}

} // namespace user
