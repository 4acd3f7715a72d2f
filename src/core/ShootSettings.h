#pragma once
#include "engine/Math.h"
#include "engine/Reflection.h"

namespace Game {

// Global shot tuning, one instance in the game section of the settings
// (App::ShootSettings()). Read on every shot; nothing writes it in play.
// The track runs along +z, x is sideways, y is up; the directions are not
// normalised: a bullet's velocity is direction x speed.
class ShootSettings {
 public:
  float BaseShootDamage = 1;
  float BaseFireRate = 1;
  float BaseBulletSpeed = 1;
  Engine::Vec3 directionForward{0, 0, 5};
  Engine::Vec3 directionDiagonalRight{1.2f, 0, 5};
  Engine::Vec3 directionDiagonalLeft{-1.2f, 0, 5};
  Engine::Vec3 directionDiagonalRightDouble{1, 0, 5};
  Engine::Vec3 directionDiagonalLeftDouble{-1, 0, 5};
  Engine::Vec3 directionDiagonalRightThree{0.8f, 0, 5};
  Engine::Vec3 directionDiagonalLeftThree{-0.8f, 0, 5};

  static void Reflect(Engine::ClassBuilder<ShootSettings>& b) {
    b.Field("BaseShootDamage", &ShootSettings::BaseShootDamage)
        .Field("BaseFireRate", &ShootSettings::BaseFireRate)
        .Field("BaseBulletSpeed", &ShootSettings::BaseBulletSpeed)
        .Field("directionForward", &ShootSettings::directionForward)
        .Field("directionDiagonalRight", &ShootSettings::directionDiagonalRight)
        .Field("directionDiagonalLeft", &ShootSettings::directionDiagonalLeft)
        .Field("directionDiagonalRightDouble", &ShootSettings::directionDiagonalRightDouble)
        .Field("directionDiagonalLeftDouble", &ShootSettings::directionDiagonalLeftDouble)
        .Field("directionDiagonalRightThree", &ShootSettings::directionDiagonalRightThree)
        .Field("directionDiagonalLeftThree", &ShootSettings::directionDiagonalLeftThree);
  }
};

}  // namespace Game
