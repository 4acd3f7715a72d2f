// A test component that drives a kinematic body along +x in the physics
// step, as a pusher or a moving platform would.
#pragma once

#include "engine/Component.h"
#include "engine/Time.h"
#include "engine/physics/Rigidbody.h"

namespace TestKit {

class KinematicMover : public Engine::Component {
 public:
  float speed = 3;
  void FixedUpdate() override {
    auto* rb = GetComponent<Engine::Rigidbody>();
    rb->MovePosition(rb->position() + Engine::Vec3(speed * Engine::Time::deltaTime(), 0, 0));
  }
};

}  // namespace TestKit
