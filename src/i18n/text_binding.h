#pragma once

#include <functional>

class QObject;

namespace kivelo {

// How a widget follows the interface language: the code that sets its texts (from t()) goes in
// one function bound here; it runs at once and again after every change of the current locale,
// until the owner is gone. Only texts are set there, so what the user typed stays.
class TextBinding {
 public:
  static void bind(QObject* owner, std::function<void()> apply);
};

}  // namespace kivelo
