#pragma once
// A debug overlay of frame time and frame rate: one red line near the bottom
// left of the screen, "16.6 ms (60 fps)". The service bridge adds it to its
// own object while the developer test mode is on and disables it when the
// mode goes off.
//
// The frame rate it shows is the real one: frame durations are unscaled, so
// slow motion and pause do not change the reading.
//
// Target frame rate: the platform holds every frame to 60 fps already (vsync,
// else its own limiter) and has no other setting, so there is nothing to set
// at start.
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Renderer.h"

class FPSDisplay : public engine::Component {
 public:
  // Weight of the newest frame in the smoothed frame duration.
  static constexpr float kSmoothing = 0.1f;
  // Distance of the label's top from the bottom of the screen, in pixels.
  static constexpr int kBottomOffset = 100;

  struct Layout {
    engine::RectF rect;  // frame pixels, origin top-left
    int fontSize = 0;    // pixels
  };

  // Label geometry on a screen of the given size in pixels: the full width,
  // top at height - 100, height height * 2 / 100 and font size
  // height * 4 / 100 (both integer division). On a 1080-pixel screen: top 980,
  // height 21, font 43. Screens under 100 pixels put the top above the frame;
  // nothing is clamped.
  static Layout LayoutFor(int screenWidth, int screenHeight);

  // The overlay text for a smoothed frame duration in seconds: milliseconds
  // with one decimal and frames per second as a whole number, halves rounded
  // away from zero: 0.0166 gives "16.6 ms (60 fps)". A duration of 0 (no
  // frame measured yet) shows "inf fps".
  static std::string FormatText(float deltaTime);

  // One smoothing step: moves `smoothed` a tenth of the way to the newest
  // frame duration (seconds).
  static float Smooth(float smoothed, float frameDuration) {
    return smoothed + (frameDuration - smoothed) * kSmoothing;
  }

  // Smoothed frame duration in seconds; starts at 0.
  float deltaTime = 0;

  void Update() override;
  void OnGUI() override;
};
