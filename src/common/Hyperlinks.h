#pragma once
// Opens a web address in the device's browser; bind a button's click to
// OpenHyperlinks with the address as its argument. Only well-formed http and
// https addresses are opened, and only through the platform's URL opener,
// never a shell: designer data or anything else reaching this cannot start
// programs, open local files or reach other schemes. Anything else is
// refused with a warning naming the address and the reason.
#include <string>

#include "engine/Component.h"
#include "engine/Reflection.h"

namespace Toolbox {

class Hyperlinks : public Engine::Component {
 public:
  // True when the address was handed to the browser.
  bool OpenHyperlinks(const std::string& hyperlinks);
  void OpenHyperlinksBound(std::string hyperlinks) { OpenHyperlinks(hyperlinks); }

  // Whether `url` is an address we open: scheme http or https (any case),
  // "//", a host of letters, digits, dots and dashes (or a bracketed IPv6
  // address) with an optional numeric port, no user part, then only
  // characters allowed in an address (percent escapes well formed, no
  // spaces or controls). On false, `reason` says why.
  static bool IsOpenable(const std::string& url, std::string* reason = nullptr);

  static void Reflect(Engine::ClassBuilder<Hyperlinks>& b) {
    b.Method("OpenHyperlinks", &Hyperlinks::OpenHyperlinksBound);
  }
};

}  // namespace Toolbox
