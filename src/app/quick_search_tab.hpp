#pragma once

#include <functional>

class QTabWidget;
class QWidget;

namespace noctiva::app {

// The quick search: a text, the field it is looked for in, and the result list that
// `makeResults` makes inside the page.
QWidget* quickSearchTab(QTabWidget* tabs, const std::function<QWidget*(QWidget*)>& makeResults);

}  // namespace noctiva::app
