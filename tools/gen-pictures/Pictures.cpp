/*
 * Turns catalog records into PNG files. WriteAll walks the table of kinds, loads each catalog and
 * hands every named record to one Painter, which loads the template, collects its sprites,
 * measures them in world units, draws them enlarged and averages the frame down. Measuring has to
 * come before drawing, because the box decides the scale, and the scale decides both the frame
 * size and the camera. Failures travel as text: Paint returns an empty string once the file is
 * written, and anything else is added to Result::errors while the loop goes on with the next
 * record. World and renderer are shared by all pictures.
 */
#include "tools/gen-pictures/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Templates.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/ShapeRaster.h"
#include "engine/render/SpriteRenderer.h"
#include "game/props/PlayArea.h"
#include "game/ragdoll/PosePlayer.h"

namespace pictures {
namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::Json;
using engine::Vec2;
using engine::Vec3;

// The pose a figure stands in when a run is opened.
constexpr const char* kStandingPose = "1_Stand_NoVehicleNeck";

// One row per catalog. Paint reads the first character of pose without a null check, so a kind
// without a pose needs an empty string there, not a null pointer.
struct Kind {
  const char* catalog;
  const char* nameField;
  const char* templateFolder;
  const char* outFolder;
  int width, height;
  bool miniature;    // a map: the whole frame with its backdrop
  bool fixedFrame;   // the picture is always width x height (else cut tight)
  const char* pose;  // a figure is drawn in this pose of the run ("": as built)
};

// WriteAll also compares outFolder with "Vehicles" to find the kind that has the on-foot entry, so
// renaming that folder here means changing the comparison too.
constexpr Kind kKinds[] = {
    {"Data/Map", "LevelName", "Level", "Maps", kMapWidth, kMapHeight, true, true, ""},
    {"Data/VehicleShop", "NameVehicle", "Vehicles", "Vehicles", kVehicleWidth, kVehicleHeight, false, false,
     kStandingPose},
    {"Data/Props", "Name", "Props", "Props", kPropWidth, kPropHeight, false, false, ""},
    // Characters all share one frame, so the shop's sizing rules give every
    // figure the same height.
    {"Data/StickShop", "NameDoll", "Characters", "Characters", kCharacterWidth, kCharacterHeight, false, true,
     kStandingPose},
};

// The vehicle that is no vehicle: drawn as a figure on foot.
constexpr const char* kNoVehicle = "None";

// Starts inside out, so the first Add sets both corners. Empty is true for an untouched box, for
// one without width or height, and for the inverted box Clip returns when two areas do not meet.
struct Box {
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  bool Empty() const { return !(x1 > x0 && y1 > y0); }
  void Add(Vec2 p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  float W() const { return x1 - x0; }
  float H() const { return y1 - y0; }
};

// What one camera of the run draws, read from the game scene.
struct CameraSpec {
  // These defaults are a working camera by themselves: pictures other than maps use them as they
  // are, and RunCameras falls back to them when the scene gives no camera.
  bool orthographic = true;
  float fieldOfView = 60, nearClip = 0.3f, farClip = 1000, depth = 0;
  std::uint32_t mask = 0xFFFFFFFFu;
  bool clears = true;
  Color background{0.19f, 0.30f, 0.47f, 1};
};

// Absent fields get the same values as the defaults in CameraSpec, so the two sets have to be
// changed together.
CameraSpec ReadCamera(const Json& c) {
  CameraSpec s;
  s.orthographic = c.value("orthographic", true);
  s.fieldOfView = c.value("fieldOfView", 60.f);
  s.nearClip = c.value("nearClipPlane", 0.3f);
  s.farClip = c.value("farClipPlane", 1000.f);
  s.depth = c.value("depth", 0.f);
  s.mask = c.value("cullingMask", 0xFFFFFFFFu);
  // Only the value 0, or no value, counts as a camera that fills the background; every other flag
  // leaves what is already drawn.
  s.clears = c.value("clearFlags", 0) == 0;
  if (c.contains("backgroundColor")) engine::shapes::ParseColor(c["backgroundColor"], s.background);
  return s;
}

// The main camera of the game scene and the cameras below it (the backdrop
// layers), by depth. Without the scene: one orthographic camera over a sky.
std::vector<CameraSpec> RunCameras() {
  std::vector<CameraSpec> out;
  std::optional<Json> scene = engine::resources::LoadJson("Scenes/Game");
  // Returns a pointer into the node it was given, so the result is usable only while `scene` is
  // alive and unchanged.
  auto cameraOf = [](const Json& node) -> const Json* {
    if (!node.contains("components") || !node["components"].is_array()) return nullptr;
    for (const auto& c : node["components"])
      if (c.is_object() && c.value("type", std::string()) == "Camera") return &c;
    return nullptr;
  };
  if (scene && scene->contains("objects") && (*scene)["objects"].is_array())
    for (const auto& node : (*scene)["objects"]) {
      if (!node.is_object() || node.value("tag", std::string()) != "MainCamera") continue;
      const Json* main = cameraOf(node);
      // A tagged node without a Camera component does not end the search; the first one that has a
      // camera does. Only top-level objects and their direct children are looked at.
      if (!main) continue;
      out.push_back(ReadCamera(*main));
      if (node.contains("children") && node["children"].is_array())
        for (const auto& child : node["children"])
          if (const Json* c = child.is_object() ? cameraOf(child) : nullptr) out.push_back(ReadCamera(*c));
      break;
    }
  if (out.empty()) out.push_back(CameraSpec{});
  // The main camera was pushed first, and the stable sort keeps it ahead of a child camera of
  // equal depth.
  std::stable_sort(out.begin(), out.end(),
                   [](const CameraSpec& a, const CameraSpec& b) { return a.depth < b.depth; });
  return out;
}

// Borrows the renderer from the object tree, so it must not outlive it. The layer is the object's
// own, tested against camera masks; draw order uses the renderer's sorting layer instead.
struct Sprite {
  engine::SpriteRenderer* renderer;
  int layer;
};

// The sprites a live copy of the template would draw: active objects and
// enabled renderers only.
void Collect(engine::GameObject& o, std::vector<Sprite>& out) {
  // An inactive object hides its whole subtree, even children that are active themselves.
  if (!o.ActiveSelf()) return;
  for (auto* s : o.GetComponents<engine::SpriteRenderer>())
    if (s->Enabled() && s->color.a > 0) {
      // Done here, once per sprite, so that it precedes both the measuring in AddBounds and the
      // drawing.
      s->PrepareFrame(0);
      out.push_back({s, o.Layer()});
    }
  for (const auto& child : o.Children()) Collect(*child, out);
}

// World-space box of one sprite, as SpriteRenderer::Draw places it.
void AddBounds(engine::Renderer& r, engine::SpriteRenderer& s, Box& box) {
  const Vec2 units = s.DrawnSize(r);
  const auto& pose = s.Pose();
  // The size stays positive; a negative scale is a mirror image and is handled through the pivot
  // below.
  const float w = units.x * std::fabs(pose.scale.x), h = units.y * std::fabs(pose.scale.y);
  if (w <= 0 || h <= 0) return;
  Vec2 pivot = s.pivot;
  // A flip and a negative scale cancel each other. With pivot.x 0.25, one of them alone moves it
  // to 0.75, so the sprite spans -0.75w to 0.25w around its position; both together leave 0.25.
  if (s.flipX != (pose.scale.x < 0)) pivot.x = 1 - pivot.x;
  if (s.flipY != (pose.scale.y < 0)) pivot.y = 1 - pivot.y;
  const float angle = pose.rotation.AngleZ() * engine::kDeg2Rad;
  const float c = std::cos(angle), sn = std::sin(angle);
  // All four corners are turned about the pivot, because a rotated sprite can reach beyond its
  // unrotated box: 4 x 2 units turned by 90 degrees needs a box 2 wide and 4 high.
  for (Vec2 corner : {Vec2{0, 0}, Vec2{1, 0}, Vec2{0, 1}, Vec2{1, 1}}) {
    const Vec2 local{(corner.x - pivot.x) * w, (corner.y - pivot.y) * h};
    box.Add({pose.position.x + local.x * c - local.y * sn, pose.position.y + local.x * sn + local.y * c});
  }
}

// Draws `sprites` as `camera` sees them, in the render system's order.
void DrawCamera(engine::Renderer& r, const std::vector<Sprite>& sprites, const CameraSpec& camera,
                const engine::CameraView& view) {
  struct Item {
    engine::SpriteRenderer* s;
    int layer, order;
    float depth;
    std::uint64_t sequence;
  };
  std::vector<Item> items;
  for (const Sprite& sp : sprites) {
    // The range test comes first because shifting a 32-bit mask by a negative count or by 32 and
    // more is undefined.
    if (sp.layer < 0 || sp.layer > 31 || !((camera.mask >> sp.layer) & 1u)) continue;
    // Distance along z only. Paint puts the camera at z -10, so a sprite at z 0 has depth 10.
    const float depth = sp.renderer->Pose().position.z - view.position.z;
    if (depth < camera.nearClip || depth > camera.farClip) continue;
    items.push_back({sp.renderer, sp.renderer->sortingLayer.Order(), sp.renderer->orderInLayer, depth,
                     sp.renderer->Sequence()});
  }
  // Later items cover earlier ones: sorting layer first, then order in layer, then far before
  // near. The sequence number settles ties, since std::sort keeps no order among equals.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.sequence < b.sequence;
  });
  for (const Item& it : items) it.s->Draw(r, view);
}

// The frame averaged down by kSupersample: colours are averaged weighted by
// their alpha, so clear pixels do not darken the edges.
engine::Image Downsample(const engine::Image& big, int width, int height) {
  engine::Image out(width, height);
  const int k = kSupersample;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int dy = 0; dy < k; ++dy)
        for (int dx = 0; dx < k; ++dx) {
          const engine::Color32 p = big.At(x * k + dx, y * k + dy);
          // The frame was blended onto clear black: its colours are already
          // multiplied by their alpha.
          r += p.r, g += p.g, b += p.b, a += p.a;
        }
      engine::Color32 c{};
      // A fully clear block stays at zero, which also avoids dividing by an alpha of 0.
      if (a > 0) {
        // Dividing by the alpha sum undoes the premultiplication. If 8 of 16 pixels are opaque
        // with red 200 and 8 are clear, red is 1600 * 255 / 2040 = 200, and alpha is 2040 / 16 =
        // 127.5, rounded to 128.
        c.r = static_cast<std::uint8_t>(std::lround(std::min(255.0, r * 255.0 / a)));
        c.g = static_cast<std::uint8_t>(std::lround(std::min(255.0, g * 255.0 / a)));
        c.b = static_cast<std::uint8_t>(std::lround(std::min(255.0, b * 255.0 / a)));
        c.a = static_cast<std::uint8_t>(std::lround(a / (k * k)));
      }
      out.Set(x, y, c);
    }
  return out;
}

// The error code keeps create_directories from throwing; success is judged by the result of Save
// alone.
bool SavePng(const engine::Image& img, const fs::path& path, std::string* error) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  return engine::image::Save(img, path.string(), engine::image::Format::Png, 90, error);
}

Box Clip(const Box& b, Vec2 lo, Vec2 hi) {
  return {std::max(b.x0, lo.x), std::max(b.y0, lo.y), std::min(b.x1, hi.x), std::min(b.y1, hi.y)};
}

class Painter {
 public:
  Painter(engine::World& world, engine::Renderer& renderer) : world_(world), r_(renderer) {}

  // Draws the template at `path` into `file`; an empty text on success, else why not.
  std::string Paint(const std::string& path, const Kind& kind, const fs::path& file) {
    std::vector<std::string> errors;
    // The listener refers to the local `errors`, so it has to be removed before Paint returns.
    // Keep early returns out of the stretch up to RemoveListener.
    const int listener = engine::Log::AddListener([&](engine::LogLevel level, std::string_view text) {
      if (level == engine::LogLevel::Error) errors.emplace_back(text);
    });
    engine::GameObject* root = engine::templates::Load(world_, path);
    if (root && kind.pose[0] && root->GetComponentInChildren<PosePlayer>(true)) {
      // A copy, so the cached template keeps its rest pose.
      root = world_.InstantiateTemplate(*root);
      // Looked up again because `root` now points at the copy; playing on the player found above
      // would pose the cached template.
      if (auto* player = root->GetComponentInChildren<PosePlayer>(true)) player->Play(kind.pose);
    }
    engine::Log::RemoveListener(listener);
    if (!root) return "no template " + path;
    // A template that loads but logs an error counts as failed; only the first message is passed
    // on.
    if (!errors.empty()) return path + ": " + errors.front();

    std::vector<Sprite> sprites;
    Collect(*root, sprites);
    const std::vector<CameraSpec> cameras = kind.miniature ? RunCameras() : std::vector<CameraSpec>{{}};
    const CameraSpec* main = nullptr;
    // The cameras are sorted by depth, so the last orthographic one, with the greatest depth, sets
    // the frame.
    for (const auto& c : cameras)
      if (c.orthographic) main = &c;
    if (!main) return "the game scene has no orthographic camera";

    // Frame: every sprite the main camera draws; a map within its play area.
    Box box;
    for (const Sprite& sp : sprites)
      if (sp.layer >= 0 && sp.layer <= 31 && ((main->mask >> sp.layer) & 1u))
        AddBounds(r_, *sp.renderer, box);
    if (kind.miniature)
      if (const PlayArea* area = PlayArea::Of(*root)) box = Clip(box, area->WorldMin(), area->WorldMax());
    if (box.Empty()) return path + " draws nothing";

    // Pixels of the final picture per world unit, and its size.
    const float margin = kind.miniature ? 0.f : 0.05f;
    // The margin is added on both sides: a box 4 units wide becomes 4.4. Maps get none, so they
    // end exactly at the box.
    const float w = box.W() * (1 + 2 * margin), h = box.H() * (1 + 2 * margin);
    // The tighter side decides. A vehicle box of 4 x 1.72 becomes 4.4 x 1.892; 280 / 4.4 = 63.6 is
    // less than 200 / 1.892 = 105.7, so the picture is 280 wide and 120.4, rounded up to 121,
    // high.
    const float scale = std::min(kind.width / w, kind.height / h);
    int width = kind.width, height = kind.height;
    if (!kind.fixedFrame) {
      // Rounding up keeps a partly covered last pixel; the clamp stops a rounding error from
      // exceeding the limit and gives very thin items at least one pixel.
      width = std::clamp(static_cast<int>(std::ceil(w * scale)), 1, kind.width);
      height = std::clamp(static_cast<int>(std::ceil(h * scale)), 1, kind.height);
    }
    r_.Resize(width * kSupersample, height * kSupersample);
    // Downsample relies on this clear start when it treats the colours as premultiplied.
    r_.BeginFrame(Color::Clear());

    engine::CameraView view;
    view.position = {(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2, -10};
    view.width = static_cast<float>(width * kSupersample);
    view.height = static_cast<float>(height * kSupersample);
    bool cleared = false;
    for (const CameraSpec& c : cameras) {
      // Only the first clearing camera fills the frame; a later fill would cover the layers drawn
      // before it.
      if (kind.miniature && c.clears && !cleared) {
        Color bg = c.background;
        bg.a = 1;
        r_.FillRect({0, 0, view.width, view.height}, bg);
        cleared = true;
      }
      view.orthographic = c.orthographic;
      // Half the visible height in world units: 330 pixels at 100 per unit gives 1.65.
      // Supersampling does not enter, as it adds pixels and not world space.
      view.orthographicSize = height / scale / 2;
      view.fieldOfView = c.fieldOfView;
      view.nearClip = c.nearClip;
      DrawCamera(r_, sprites, c, view);
    }
    const engine::Image picture = Downsample(r_.ReadFrame(), width, height);
    std::string error;
    if (!SavePng(picture, file, &error)) return "cannot write " + file.string() + ": " + error;
    return {};
  }

 private:
  engine::World& world_;
  engine::Renderer& r_;
};

}  // namespace

Result WriteAll(engine::World& world, engine::Renderer& renderer, const fs::path& outDir) {
  Result result;
  Painter painter(world, renderer);
  std::string firstCharacter;
  if (auto characters = engine::resources::LoadJson("Data/StickShop"); characters && characters->is_array())
    for (const auto& r : *characters)
      if (r.is_object() && r.value("ID", -1) == 1) firstCharacter = r.value("NameDoll", std::string());

  for (const Kind& kind : kKinds) {
    std::optional<Json> catalog = engine::resources::LoadJson(kind.catalog);
    if (!catalog || !catalog->is_array()) {
      result.errors.push_back(std::string("catalog ") + kind.catalog + " is missing or not an array");
      continue;
    }
    for (const auto& record : *catalog) {
      const std::string name = record.is_object() ? record.value(kind.nameField, std::string()) : "";
      if (name.empty()) {
        result.errors.push_back(std::string(kind.catalog) + ": a record without \"" + kind.nameField + "\"");
        continue;
      }
      std::string path = std::string(kind.templateFolder) + "/" + name;
      // Only the template is swapped. The file is still named after the vehicle, and the vehicle
      // size limits and tight cut still apply.
      if (std::string(kind.outFolder) == "Vehicles" && name == kNoVehicle)
        path = "Characters/" + firstCharacter;
      const fs::path file = outDir / kind.outFolder / (name + ".png");
      const std::string error = painter.Paint(path, kind, file);
      if (!error.empty())
        result.errors.push_back(std::string(kind.catalog) + " \"" + name + "\": " + error);
      else
        ++result.written;
    }
  }
  return result;
}

}  // namespace pictures
