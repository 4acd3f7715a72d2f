#pragma once
// Something the interface can show and hide: the game's full-screen panels
// implement it through UI::Panel.
class IPanel {
 public:
  virtual ~IPanel() = default;
  virtual void Show() = 0;
  virtual void Hide() = 0;
};
