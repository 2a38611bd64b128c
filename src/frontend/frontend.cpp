// SPDX-License-Identifier: MIT
#include "frontend/frontend.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <thread>

#include "frontend/ads_overlay_imgui.h"
#include "frontend/audio_out_sdl.h"
#include "frontend/bindings_sdl.h"
#include "frontend/controls_sdl.h"
#include "frontend/gl.h"
#include "frontend/input_sdl.h"
#include "frontend/pictograms_imgui.h"
#include "frontend/picture_digest.h"
#include "frontend/png_writer.h"
#include "frontend/renderer_gl.h"
#include "frontend/synth.h"
#include "frontend/ui_draw_imgui.h"
#include "frontend/ui_layout.h"
#include "runtime/core/input_state.h"
#include "runtime/core/startup_phases.h"
#include "runtime/core/world.h"
#include "runtime/scene_io/assets.h"
#include "runtime/settings/player_settings.h"
#include "runtime/ui/ui_system.h"

namespace quarry::frontend {

Assets::Presentation presentationNames() {
  Assets::Presentation names;
  names.sprites = pictogramNames();
  names.sprites.push_back(kMinimapSprite);
  names.synths = synthRecipes();
  return names;
}

struct Frontend::Impl {
  std::unique_ptr<ImFontAtlas> fonts;  ///< shared with the ImGui context, which outlives it not
  unsigned fontTexture = 0;            ///< the atlas on the GPU: one byte a texel
  WindowSdl window;
  RendererGl renderer;
  UiDrawImgui ui;
  std::unique_ptr<InputSdl> input;
  AudioOutSdl audio;
  AdsOverlay ads;
  std::size_t unknownReported = 0;
  bool imgui = false, imguiSdl = false, imguiGl = false;
  bool debug = false;
  bool playerVsync = true;  ///< the player's vsync setting applies (not in scripted runs)
  bool drawOnlyChanges = false;
  std::string notice;
  bool drawn = false;          ///< a frame was drawn since the last swap
  bool redraw = true;          ///< the window may have lost what it showed
  std::uint64_t onScreen = 0;  ///< the digest of the picture last drawn
  std::uint64_t appliedSettings = ~std::uint64_t{0};
  bool rememberWindow = false;
  std::filesystem::path screenshots;  ///< F12's folder
  bool screenshotWanted = false;      ///< F12 was pressed: the next frame drawn is saved
  std::filesystem::path lastScreenshot;
  std::string shotNotice;  ///< what F12 did, shown until shotNoticeUntil (SDL's ticks)
  std::uint64_t shotNoticeUntil = 0;
};

namespace {

/// ImGui's GL objects, with the font atlas uploaded as one byte a texel (the backend's own
/// upload makes a four-byte copy of it, on the CPU and in the driver) and its pixels and font
/// files then freed: the glyphs are all baked.
bool createUiDeviceObjects(ImFontAtlas* fonts, unsigned& texture) {
  // The backend's shaders and buffers, with a stand-in atlas for the font texture it makes.
  ImGuiIO& io = ImGui::GetIO();
  ImFontAtlas standIn;
  standIn.Flags |= ImFontAtlasFlags_NoMouseCursors;
  standIn.AddFontDefault();
  io.Fonts = &standIn;
  const bool ok = ImGui_ImplOpenGL3_CreateDeviceObjects();
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  io.Fonts = fonts;
  if (!ok) return false;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
#ifdef __EMSCRIPTEN__
  // WebGL2 has no texture swizzle: in the page the atlas goes up as RGBA (white, the
  // coverage in alpha), as the backend's own upload does.
  fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
#else
  fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
#endif
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
#ifdef __EMSCRIPTEN__
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
#else
  // White everywhere, the coverage in alpha: what the backend's shader expects of its atlas.
  const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
#endif
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture)));
  fonts->ClearTexData();
  fonts->ClearInputData();
  return glGetError() == GL_NO_ERROR;
}

}  // namespace

Frontend::Frontend(World& world) : world_(world), impl_(std::make_unique<Impl>()) {}

Frontend::~Frontend() {
  if (self_) *self_ = nullptr;  // the presentation stage outlives us inside the world
  world_.service<PlayerSettings>().displayName = nullptr;
  if (impl_->fontTexture) glDeleteTextures(1, &impl_->fontTexture);
  if (impl_->imguiGl) ImGui_ImplOpenGL3_Shutdown();
  if (impl_->imguiSdl) ImGui_ImplSDL2_Shutdown();
  if (impl_->imgui) ImGui::DestroyContext();
}

std::unique_ptr<Frontend> Frontend::open(World& world, const FrontendOptions& options,
                                         std::string& error) {
  if (!displayAvailable()) {
    error = "no display to open a window on (DISPLAY is not set)";
    return nullptr;
  }
  std::unique_ptr<Frontend> f(new Frontend(world));
  Impl& im = *f->impl_;
  StartupPhases& phases = world.service<StartupPhases>();
  // SDL's start first, before our workers (see startVideo).
  if (!im.window.startVideo(error)) return nullptr;
  phases.mark("video");
  // While the window and its context come up (the slowest part of the start), the sounds
  // and the font atlas are made on workers.
  im.audio.clips().setCacheFolder(options.soundCache);
  im.audio.clips().makeInBackground(options.sounds);
  im.fonts = std::make_unique<ImFontAtlas>();
  std::string note;
  std::jthread fonts([&im, &note] { im.ui.loadFonts(*im.fonts, note); });
  WindowOptions windowOptions = options.window;
  if (options.rememberWindow)
    windowOptions.remembered = world.service<PlayerSettings>().values().window;
  if (!im.window.open(windowOptions, error)) return nullptr;
  im.rememberWindow = options.rememberWindow;
  im.screenshots = options.screenshots;
  phases.mark("window and context");
  // The shaders of the player's preset: made once, not again when the settings are applied.
  im.renderer.setQuality(
      RenderQuality::forPreset(world.service<PlayerSettings>().values().quality));
  if (!im.renderer.init(error)) return nullptr;
  im.renderer.setAssets(world.service<Assets>().root().string(), &world.log());
  phases.mark("shaders");
  fonts.join();
  phases.mark("font atlas (the rest of it)");

  IMGUI_CHECKVERSION();
  ImGui::CreateContext(im.fonts.get());
  im.imgui = true;
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing written beside the game
  if (!note.empty()) world.log().add(LogBuffer::Level::Warning, note);
  im.imguiSdl = ImGui_ImplSDL2_InitForOpenGL(im.window.sdl(), im.window.glContext());
  im.imguiGl = ImGui_ImplOpenGL3_Init(glslVersionLine());
  if (!im.imguiSdl || !im.imguiGl || !createUiDeviceObjects(im.fonts.get(), im.fontTexture)) {
    error = "cannot set up the UI drawing";
    return nullptr;
  }
  phases.mark("UI drawing");
  im.input = std::make_unique<InputSdl>(options.controllerMappings);
  if (const std::string& note = im.input->mappingsNote(); !note.empty())
    world.log().add(note.find("cannot") != std::string::npos ? LogBuffer::Level::Warning
                                                             : LogBuffer::Level::Debug,
                    note);
  // The keys and buttons the settings screen shows and rebinds.
  PlayerSettings& player = world.service<PlayerSettings>();
  player.setControls(settingsControls());
  player.dropUnknownBindings([](settings::Device d, const std::string& name) {
    return d == settings::Device::Keyboard
               ? scancodeOf(name) != SDL_SCANCODE_UNKNOWN
               : padButtonOf(name) != SDL_CONTROLLER_BUTTON_INVALID ||
                     padTriggerOf(name) != SDL_CONTROLLER_AXIS_INVALID ||
                     joystickInputOf(name).kind != JoystickInput::Kind::None;
  });
  player.dropClashingBindings();
  player.displayName = [](settings::Device d, const std::string& name) {
    return d == settings::Device::Keyboard ? keyLabel(name) : padLabel(name);
  };
  im.debug = options.debugOverlay;
  im.playerVsync = options.window.vsync;
  im.drawOnlyChanges = options.drawOnlyChanges;
  im.notice = options.notice;
  if (options.audio) {
    std::string audioNote;
    if (!im.audio.open(audioNote)) world.log().add(LogBuffer::Level::Debug, audioNote);
    phases.mark("audio device");
  }
  f->figures_.renderer = im.window.glRenderer();
  UiSystem::current();  // pointers go through the UI system's queue
  if (options.answerAds) im.ads.letPlayerAnswer(world);

  f->self_ = std::make_shared<Frontend*>(f.get());
  std::weak_ptr<Frontend*> self = f->self_;
  world.addEndOfFrameStage([self] {
    if (auto s = self.lock(); s && *s) (*s)->render();
  });
  return f;
}

const RenderStats& Frontend::renderStats() const {
  return impl_->renderer.stats();
}

void Frontend::drawSize(int& w, int& h) const {
  impl_->window.drawableSize(w, h);
}

bool Frontend::pollEvents() {
  InputState& input = world_.service<InputState>();
  WindowRequests req;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(impl_->window.sdl(), &ww, &wh);
  const bool taken = impl_->debug && ImGui::GetIO().WantCaptureMouse;
  SDL_Event e;
  const auto m = CanvasMapping::forWindow(static_cast<float>(ww), static_cast<float>(wh));
  bool moved = false;
  while (SDL_PollEvent(&e)) {
    ImGui_ImplSDL2_ProcessEvent(&e);
    // Shown again, resized, uncovered: what the window showed may be gone.
    if (e.type == SDL_WINDOWEVENT) {
      impl_->redraw = true;
      const auto w = e.window.event;
      moved = moved || w == SDL_WINDOWEVENT_MOVED || w == SDL_WINDOWEVENT_SIZE_CHANGED ||
              w == SDL_WINDOWEVENT_MAXIMIZED || w == SDL_WINDOWEVENT_RESTORED;
    }
    // A full-screen ad takes every press and release until it is answered.
    const bool mouse = (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) &&
                       e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID;
    const bool finger = e.type == SDL_FINGERDOWN || e.type == SDL_FINGERUP;
    if (mouse || finger) {
      const Vec2 at =
          mouse ? m.toCanvas({static_cast<float>(e.button.x), static_cast<float>(e.button.y)})
                : m.toCanvas(
                      {e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh)});
      const bool down = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN;
      if (impl_->ads.takesPointer(world_, down, at)) continue;
    }
    impl_->input->handle(e, world_, input, req, static_cast<float>(ww), static_cast<float>(wh),
                         taken);
  }
  impl_->input->pollControls(world_, input);
  if (impl_->ads.modal(world_)) {
    // The ad takes the keys too: nothing behind it is pressed or moved.
    input.pausePressed = input.bucketPressed = input.drillHeld = false;
    input.armKeys = {};
  }
  PlayerSettings& settings = world_.service<PlayerSettings>();
  if (req.toggleFullscreen) settings.setFullscreen(!settings.values().fullscreen);
  if (req.toggleDebug) impl_->debug = !impl_->debug;
  if (req.screenshot) {
    impl_->screenshotWanted = true;
    impl_->redraw = true;  // drawn even when the picture is the one on screen
  }
  // Where the window is and how large, for the next start.
  if (moved && impl_->rememberWindow && !impl_->window.fullscreen()) {
    impl_->window.noteGeometry();
    settings.setWindowGeometry(impl_->window.geometry());
  }
  applySettings();
  return !req.quit;
}

namespace {

/// Some queued event is the player's input, not a pointer merely passing over the window.
bool inputQueued() {
  SDL_PumpEvents();
  SDL_Event events[64];
  const int n = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_QUIT, SDL_MULTIGESTURE);
  for (int i = 0; i < n; ++i) {
    const Uint32 type = events[i].type;
    if (type == SDL_MOUSEMOTION) {
      if (events[i].motion.state != 0) return true;  // a drag
    } else if (type == SDL_QUIT || type == SDL_WINDOWEVENT ||
               (type >= SDL_KEYDOWN && type < SDL_MOUSEMOTION + 0x100) ||
               (type >= SDL_JOYAXISMOTION && type <= SDL_MULTIGESTURE)) {
      return true;
    }
  }
  return false;
}

}  // namespace

void Frontend::waitForInput(std::chrono::steady_clock::time_point until) {
  // SDL's own wait would poll the event queue in a loop while a gamepad is attached; a
  // few milliseconds of sleep between looks cost nothing and answer a press promptly.
  constexpr auto kLook = std::chrono::milliseconds(4);
  for (auto now = std::chrono::steady_clock::now(); now < until && !inputQueued();
       now = std::chrono::steady_clock::now())
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kLook, until - now));
}

void Frontend::applySettings() {
  const PlayerSettings& s = world_.service<PlayerSettings>();
  if (s.revision() == impl_->appliedSettings) return;
  impl_->appliedSettings = s.revision();
  impl_->window.setFullscreen(s.values().fullscreen);
  if (impl_->playerVsync) impl_->window.setVsync(s.values().vsync);
  impl_->renderer.setQuality(RenderQuality::forPreset(s.values().quality));
}

void Frontend::endFrame() {
  InputState& input = world_.service<InputState>();
  input.backReleased = false;
  input.pausePressed = false;
  input.bucketPressed = false;
  input.viewPressed = false;
  input.zoomSteps = 0.0f;
  input.focusLost = false;
  const SettingsValues& s = world_.service<PlayerSettings>().values();
  impl_->audio.setPaused(world_.held());  // the game's sound stands still with it
  MixLevels levels;
  levels.master = s.masterVolume;
  levels.music = s.musicVolume;
  levels.effects = s.effectsVolume;
  levels.listener = world_.audio().listenerVolume();
  levels.soundSwitch = world_.audio().soundSwitch();
  impl_->audio.update(world_.audio(), listenerOf(world_), levels);
  figures_.voices = static_cast<int>(impl_->audio.voicesPlaying());
  const auto unknown = impl_->audio.clips().unknownRecipes();
  for (; impl_->unknownReported < unknown.size(); ++impl_->unknownReported)
    world_.log().add(
        LogBuffer::Level::Warning,
        "no sound recipe \"" + unknown[impl_->unknownReported] + "\"; a plain beep plays instead");
}

namespace {

/// Everything the UI's draw lists put on screen.
void addDrawData(PictureDigest& d, const ImDrawData& data) {
  d.add(&data.DisplayPos, sizeof data.DisplayPos).add(&data.DisplaySize, sizeof data.DisplaySize);
  for (int i = 0; i < data.CmdListsCount; ++i) {
    const ImDrawList& list = *data.CmdLists[i];
    d.add(list.VtxBuffer.Data, static_cast<std::size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert));
    d.add(list.IdxBuffer.Data, static_cast<std::size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
    for (const ImDrawCmd& c : list.CmdBuffer) {
      d.add(&c.ClipRect, sizeof c.ClipRect).add(&c.TextureId, sizeof c.TextureId);
      d.add(&c.VtxOffset, sizeof c.VtxOffset).add(&c.IdxOffset, sizeof c.IdxOffset);
      d.add(&c.ElemCount, sizeof c.ElemCount);
    }
  }
}

}  // namespace

void Frontend::render() {
  if (!drawing_) return;
  const auto t0 = std::chrono::steady_clock::now();
  int w = 0, h = 0;
  impl_->window.drawableSize(w, h);
  const std::uint64_t scene = impl_->renderer.prepare(world_, w, h);

  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImDrawList& dl = *ImGui::GetBackgroundDrawList();
  impl_->ui.draw(world_, dl, display);
  if (!impl_->ui.drewMinimap()) drawCornerMinimap(world_, dl, display);
  impl_->ads.draw(world_, impl_->ui, dl, display);
  if (!impl_->notice.empty()) drawNotice(impl_->ui, dl, display, impl_->notice);
  figures_.drawCalls = impl_->renderer.stats().drawCalls;
  figures_.meshes = impl_->renderer.stats().meshes;
  figures_.widgets = impl_->ui.widgetsDrawn();
  figures_.physicsSteps = world_.physicsStepsLastTick();
  figures_.physicsMs = world_.physicsSecondsLastTick() * 1000.0;
  if (impl_->debug) drawDebugOverlay(figures_);
  // The notice of the last screenshot, but not on the next one.
  if (!impl_->screenshotWanted) drawScreenshotNotice(*ImGui::GetForegroundDrawList(), display);
  ImGui::Render();
  PictureDigest picture;
  picture.add(&scene, sizeof scene);
  addDrawData(picture, *ImGui::GetDrawData());
  impl_->drawn = !impl_->drawOnlyChanges || impl_->redraw || picture.value() != impl_->onScreen;
  if (impl_->drawn) {
    impl_->renderer.draw();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    impl_->onScreen = picture.value();
    impl_->redraw = false;
    ++framesDrawn_;
    if (impl_->screenshotWanted) takeScreenshot();
  }
  figures_.renderMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void Frontend::present() {
  if (impl_->drawOnlyChanges && !impl_->drawn) return;  // the picture on screen stands
  impl_->window.swap();
  impl_->drawn = false;
}

std::vector<std::uint8_t> Frontend::capture(int& width, int& height) const {
  impl_->window.drawableSize(width, height);
  return RendererGl::readPixels(width, height);
}

bool Frontend::saveScreenshot(const std::string& path, std::string& error) {
  int w = 0, h = 0;
  const auto pixels = capture(w, h);
  return writePng(path, w, h, pixels, error);
}

namespace {

/// `path` with the home folder written "~".
std::string shortPath(const std::filesystem::path& path) {
  const char* home = std::getenv("HOME");
  const std::string p = path.string();
  if (home && *home == '/' && p.starts_with(std::string(home) + "/"))
    return "~" + p.substr(std::strlen(home));
  return p;
}

/// A new file in `dir` named after the moment: quarry-2027-01-04-211530.png (-2, -3, ...
/// for more within one second).
std::filesystem::path screenshotFile(const std::filesystem::path& dir) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char stamp[32] = "now";
  if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  std::error_code ec;
  for (int n = 1;; ++n) {
    const std::string name =
        std::string("quarry-") + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ".png";
    if (!std::filesystem::exists(dir / name, ec)) return dir / name;
  }
}

}  // namespace

void Frontend::takeScreenshot() {
  impl_->screenshotWanted = false;
  std::string error;
  std::error_code ec;
  const std::filesystem::path& dir = impl_->screenshots;
  if (dir.empty()) {
    impl_->shotNotice = "Screenshot not saved: no home folder to keep it in";
  } else if (std::filesystem::create_directories(dir, ec); ec) {
    impl_->shotNotice = "Screenshot not saved: cannot make " + shortPath(dir);
  } else if (const auto file = screenshotFile(dir); !saveScreenshot(file.string(), error)) {
    impl_->shotNotice = "Screenshot not saved: " + error;
  } else {
    impl_->lastScreenshot = file;
    impl_->shotNotice = "Screenshot saved to " + shortPath(file);
  }
  world_.log().add(LogBuffer::Level::Debug, "screenshot: " + impl_->shotNotice);
  impl_->shotNoticeUntil = SDL_GetTicks64() + 3000;
  impl_->redraw = true;  // the notice is drawn on the next frame
}

void Frontend::drawScreenshotNotice(ImDrawList& dl, ImVec2 display) {
  if (impl_->shotNotice.empty()) return;
  if (SDL_GetTicks64() > impl_->shotNoticeUntil) {
    impl_->shotNotice.clear();
    return;
  }
  const CanvasMapping m = CanvasMapping::forWindow(display.x, display.y);
  const ui::Rect r{{140.0f, 24.0f}, {1140.0f, 72.0f}};
  const Vec2 tl = m.toScreen({r.min.x, r.max.y}), br = m.toScreen({r.max.x, r.min.y});
  dl.AddRectFilled({tl.x, tl.y}, {br.x, br.y}, hexColor(0x1b2330, 0.88f), 12.0f * m.scale);
  impl_->ui.drawText(dl, m, r, impl_->shotNotice, 20.0f, hexColor(0xffffff),
                     static_cast<int>(Text::Align::Center), false);
}

const std::string& Frontend::screenshotNotice() const {
  return impl_->shotNotice;
}

const std::filesystem::path& Frontend::lastScreenshot() const {
  return impl_->lastScreenshot;
}

void Frontend::injectClick(float canvasX, float canvasY, bool down) {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(impl_->window.sdl(), &ww, &wh);
  const Vec2 s = CanvasMapping::forWindow(static_cast<float>(ww), static_cast<float>(wh))
                     .toScreen({canvasX, canvasY});
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = SDL_GetWindowID(impl_->window.sdl());
  e.button.which = 0;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = static_cast<int>(s.x);
  e.button.y = static_cast<int>(s.y);
  SDL_PushEvent(&e);
}

void Frontend::injectKey(const std::string& key, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = SDL_GetWindowID(impl_->window.sdl());
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = scancodeOf(key);
  e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
  SDL_PushEvent(&e);
}

}  // namespace quarry::frontend
