#pragma once
// Animates an obstacle on the track: it sweeps back and forth along a
// straight line (half a cosine wave per sweep, so it slows into each end),
// resting at each end, and/or turns about an axis of its own, at a constant
// speed or once per rotatePeriod. Setting off again after a rest can play a
// sound. What touching it does to the vehicle belongs to its other
// components (an Obstacle trigger).
//
// With a Rigidbody on the object (make it kinematic) it is moved through the
// physics engine, sweeping and turning alike, so it pushes loose cubes and
// anything else in its way; without one its transform is set directly.
// Everything runs in Update, on game time.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "game/blocks/IHazardReach.h"
#include "game/blocks/ILaidPiece.h"

namespace Engine {
class AudioClip;
class AudioSource;
class Rigidbody;
}  // namespace Engine

class MovingObstacle : public Engine::Component, public Game::ILaidPiece, public Game::IHazardReach {
 public:
  bool isMoving = false;
  bool isRotating = false;
  bool _useRotationPeriod = false;
  float movePeriod = 1;              // seconds of one sweep, end to end
  float rotateSpeed = 1;             // degrees per second
  float rotatePeriod = 1;            // seconds of one full turn (period mode)
  float _forwardPause = 1;           // rest after a sweep made with direction +1
  float _backwardPause = 1;          // rest after a sweep made with direction -1
  float _startTime = 0;              // starting value of every timer (a phase offset)
  Engine::Vec3 moveAmplitude{0.0f};  // the sweep runs between home + and home - this
  Engine::Vec3 rotateAxis{0, 1, 0};  // in the obstacle's own frame
  bool randomStartPosition = true;
  bool randomStartRotation = true;
  bool _playSoundOnForward = false;
  bool _playSoundOnBack = false;
  Engine::AudioClip* _forwardSound = nullptr;
  Engine::AudioClip* _backSound = nullptr;
  Engine::Ref<Engine::AudioSource> _audioSource;  // none: the source on the same object

  void Awake() override;
  void Update() override;

  // Takes where the obstacle stands now as its home and starts its motion
  // afresh, as on waking (random start drawn again). A pooled obstacle laid
  // somewhere new needs it: the block spawner calls it after placing one.
  void Rehome() override;

  // Home, no rotation at all, and no more moving or turning. For the
  // scene's event bindings.
  void StopMoving();

  // The world x range that a part of this obstacle (its world bounds now)
  // can cover over the whole motion: the sweep's two ends, and for a turning
  // obstacle every angle. For anything planning a way past (the bot).
  void ReachX(const Engine::Vec3& partCenter, const Engine::Vec3& partExtents, float& minX, float& maxX) const;
  // The same over x and z for a hazard part under it, as the block spawner
  // sees it: a turning one all round its pivot, a sweeping one between both
  // ends.
  void WidenReach(const Engine::Transform& part, const Engine::Collider& collider, const Engine::Bounds& bounds,
                  Game::TrackWay::Box& box) const override;

  // Where the sweep puts the obstacle (world position of its home point,
  // parent as it stands now) `ahead` seconds from now, following the same
  // timers Update advances: the sweeps, the rests at the ends and the turn
  // of direction. Its position now when it does not sweep. For the bot,
  // which has to know where a moving bar will be when the vehicle gets there.
  Engine::Vec3 PositionAhead(float ahead) const;
  // State, for tests and tools.
  const Engine::Vec3& startPosition() const { return _startPosition; }
  const Engine::Quat& startRotation() const { return _startRotation; }
  bool paused() const { return _paused; }
  float moveDirection() const { return _moveDirection; }
  float moveTime() const { return _moveTime; }
  float pauseTime() const { return _pauseTime; }

  static void Reflect(Engine::ClassBuilder<MovingObstacle>& b);

 private:
  void TurnWithoutBody(float dt);
  void Sweep();
  void TurnBody(float dt);
  void AdvanceTimers(float dt);
  void PlaySound(bool wanted, Engine::AudioClip* clip);
  Engine::Quat TurnAboutAxis(float degrees) const;

  Engine::Ref<Engine::Rigidbody> _rigidbody;
  Engine::Vec3 _startPosition{0.0f};
  Engine::Quat _startRotation{1, 0, 0, 0};
  // The world rotation asked of the body so far: a kinematic body reaches it
  // only at the next physics step, so turning from the body's own pose would
  // lose the turns of frames that fall between two steps.
  Engine::Quat _bodyRotation{1, 0, 0, 0};
  float _moveTime = 0;
  float _pauseTime = 0;
  float _moveDirection = 1;
  float _rotateTime = 0;
  bool _useRB = false;
  bool _paused = false;
};
