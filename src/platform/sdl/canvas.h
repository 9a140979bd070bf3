// Inside the SDL layer only: turning a DrawList into SDL renderer calls.
//
// `FontLibrary` opens DejaVu faces per pixel size (shared by every canvas: fonts do not belong
// to a renderer). `Canvas` draws on one SDL_Renderer and keeps that renderer's text textures.
//
// Layers (LAYER_BEGIN .. LAYER_END) are drawn into a target texture (SDL_SetRenderTarget) that
// covers the layer's rect in output pixels, cleared to transparent. Drawing with alpha blending
// onto transparent leaves the texture's colours premultiplied by their opacity, so it is
// composited with a premultiplied blend where the renderer has one (SDL's custom blend modes);
// the software renderer has none, so there the picture is read back and divided by its opacity
// first. Either way a translucent edge keeps its colour instead of darkening. A layer whose rect
// is off the screen draws nothing; one whose texture cannot be made draws its content directly
// (logged once), without the group's fade.
//
// SDL's software renderer (offscreen, and windows without a GPU) fills triangles and blends
// pixel by pixel through general code; a frame of the home screen took a quarter of a second
// that way. There the canvas draws with what that renderer does fast, to the same look:
// - upright rectangles (round corners, gradients, fills from the left or the bottom): opaque
//   square ones as rows of plain fills, all others as a texture baked once with their colour,
//   opacity and smoothed corners (shape_cache.h), copied as it is;
// - untinted upright sprites shown at their own size: plain copies of their pixels;
// - text: its image copied into a texture of each colour it is drawn in (a few per text);
// - what a later opaque fill or copy will cover (outside layers) is left out of the fills and
//   copies before it, so the background under a panel is not blended only to be hidden.
// Turned shapes, pie fills and scaled or tinted sprites stay triangles.
//
// Cameras (CAMERA_BEGIN .. CAMERA_END, camera_pass.cpp) keep the pixels of their render
// textures in memory, premultiplied, over the camera's area (what it draws, with room for an
// outline) rather than the whole screen. A camera with targets draws its commands into a layer
// texture that is read back into its first target; its further targets get the material-id
// picture (the coverage of what it drew, in white). Its command lists then run on those pixels:
// clears, copies, the "Outline" shader (outline.h), and copies onto the target that was active
// before the camera, which go through one streaming texture.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <span>
#include <vector>

#include "engine/draw_list.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/shape_cache.h"
#include "platform/sdl/shapes.h"

namespace platform::sdl {

// The colour of the bars around the letterboxed screen (#1B1F3B, the sleep background's top).
inline constexpr SDL_Color BAR_COLOR{0x1B, 0x1F, 0x3B, 0xFF};

// SDL2_ttf's counted init, held for as long as fonts are in use.
class TtfSession {
 public:
  TtfSession() noexcept;
  ~TtfSession();
  TtfSession(const TtfSession&) = delete;
  TtfSession& operator=(const TtfSession&) = delete;
  [[nodiscard]] bool ok() const noexcept { return m_ok; }
  [[nodiscard]] const std::string& error() const noexcept { return m_error; }

 private:
  bool m_ok = false;
  std::string m_error;
};

class FontLibrary {
 public:
  // Open faces kept at once; sizes that animate would otherwise open a face per frame.
  static constexpr size_t CAPACITY = 24;

  explicit FontLibrary(FontFiles _files) : m_files(std::move(_files)) {}
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Opens both faces once to prove they are fonts. False with a message naming the file.
  [[nodiscard]] bool Check(std::string* _error);
  // The face at this pixel size, or null (logged once per file) when it cannot be opened.
  [[nodiscard]] TTF_Font* Get(int _pixelSize, bool _bold);

 private:
  struct Entry {
    int pixelSize;
    bool bold;
    TTF_Font* font;
  };
  FontFiles m_files;
  std::list<Entry> m_open;  // most recently used first
  bool m_warned[2] = {false, false};
};

class Canvas {
 public:
  // Draws on `_renderer` (not owned); text comes from `_fonts` (not owned).
  Canvas(SDL_Renderer* _renderer, FontLibrary& _fonts);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // Draws the list over the renderer's whole output: bars, the logical screen in its clear
  // colour, then the commands in order. Does not present.
  void Render(const engine::DrawList& _list);
  // Draws the list only inside `_logicalPart` of the logical screen (engine::ShownFrame's
  // ChangedPart), over the picture the output still holds, and true. Only the software
  // renderer keeps its picture between presents; false (nothing drawn) for any other.
  // `_drawn` (when given) gets the output pixels drawn, empty when none.
  bool RenderPart(const engine::DrawList& _list, const engine::Rect& _logicalPart, SDL_Rect* _drawn = nullptr);
  // The same for several parts of one frame (engine::ShownFrame's ChangedParts), each drawn on
  // its own; `_drawn` (when given) gets the output pixels drawn for each part on the screen.
  bool RenderParts(const engine::DrawList& _list, std::span<const engine::Rect> _logicalParts,
                   std::vector<SDL_Rect>* _drawn = nullptr);
  void DropTextures() noexcept;
  // Where an upright text command's picture lands on the logical screen at the last frame's
  // output size (laid out now if it is not kept); empty before any frame, for turned text, or
  // when it cannot be laid out.
  [[nodiscard]] std::optional<engine::Rect> TextBox(const engine::DrawCommand& _c);
  // Where a camera command may draw on the logical screen (its area, with room for its
  // outline) at the last frame's output size; empty before any frame.
  [[nodiscard]] std::optional<engine::Rect> CameraBox(const engine::DrawCommand& _c, const engine::CameraPass& _pass) const;

  [[nodiscard]] SDL_Renderer* renderer() const noexcept { return m_renderer; }
  [[nodiscard]] uint64_t textRendered() const noexcept { return m_textRendered; }
  [[nodiscard]] uint64_t textReused() const noexcept { return m_textReused; }
  [[nodiscard]] size_t textCached() const noexcept { return m_textLru.size(); }
  [[nodiscard]] size_t textBytes() const noexcept { return m_textBytes; }
  // The text images kept may take this many bytes of pixels, besides those of the frame drawn
  // and the one before (0: no bound but their count). A window draws on and on, and a
  // count-down makes a new text every second; the offscreen target draws when asked.
  void SetTextBytes(size_t _bytes) noexcept { m_textBudget = _bytes; }
  [[nodiscard]] uint64_t spritesDecoded() const noexcept { return m_spritesDecoded; }
  [[nodiscard]] size_t spritesCached() const noexcept { return m_spriteTextures.size(); }
  [[nodiscard]] uint64_t layersDrawn() const noexcept { return m_layersDrawn; }
  [[nodiscard]] uint64_t shapesBaked() const noexcept { return m_shapes.baked(); }
  [[nodiscard]] size_t shapesCached() const noexcept { return m_shapes.cached(); }
  [[nodiscard]] uint64_t textTinted() const noexcept { return m_textTinted; }
  [[nodiscard]] uint64_t outlinesDrawn() const noexcept { return m_outlinesDrawn; }
  // Cameras composited from their kept picture instead of drawn (software renderer).
  [[nodiscard]] uint64_t camerasKeptUsed() const noexcept { return m_camerasKeptUsed; }
  // Frames that started from the kept picture under their first camera instead of drawing the
  // commands before it (software renderer), and the pictures kept so.
  [[nodiscard]] uint64_t underCameraUsed() const noexcept { return m_underCameraUsed; }
  [[nodiscard]] uint64_t underCameraKept() const noexcept { return m_underCameraKept; }
  [[nodiscard]] uint64_t spritesScaled() const noexcept { return m_spritesScaled; }
  [[nodiscard]] size_t scaledSpritesCached() const noexcept { return m_scaled.size(); }
  // The software renderer keeps pictures drawn scaled at their size in the output, at most this
  // many bytes of them (0: none kept, each is scaled as it is drawn).
  void SetScaledSpriteBytes(size_t _bytes) noexcept;
  // The software renderer keeps a picture of more than this many bytes in pieces, each sprite's
  // part of it as drawn (0: every picture whole). Pictures already decoded stay as they are.
  void SetPiecedTextureBytes(size_t _bytes) noexcept { m_piecedBytes = _bytes; }
  // The pieces kept of large pictures, all pictures together.
  [[nodiscard]] size_t spritePieces() const noexcept;

 private:
  struct TextKey {
    std::string text;
    int pixelSize = 0;
    int wrapWidth = 0;
    int align = 0;
    bool bold = false;
    friend bool operator==(const TextKey&, const TextKey&) = default;
  };
  struct TextKeyHash {
    size_t operator()(const TextKey& _k) const noexcept;
  };
  // The text's image in one colour, for the software renderer (see `TextEntry`).
  struct TextTint {
    SDL_Color color{};
    SDL_Texture* texture = nullptr;
  };
  struct TextEntry {
    TextKey key;
    // White, tinted as it is drawn. The software renderer's tinted copies are slow, so there
    // the image is kept as its opacity alone and copied into textures of the colours drawn.
    SDL_Texture* texture = nullptr;
    std::vector<uint8_t> coverage;
    std::vector<TextTint> tints;  // most recently drawn first
    bool drawable = false;
    int width = 0;
    int height = 0;
    uint64_t lastFrame = 0;  // the frame it was last asked for in
    // The bytes of pixels it holds: its image, or its opacity and the textures of its colours.
    [[nodiscard]] size_t bytes() const noexcept {
      const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
      return coverage.size() + (tints.size() + (texture ? 1 : 0)) * pixels * 4;
    }
  };
  using TextList = std::list<TextEntry>;
  // The part `area` (texture pixels) of a large picture, kept as a texture of its own.
  struct SpritePiece {
    SDL_Rect area{};
    SDL_Texture* texture = nullptr;
  };
  // A sprite texture decoded for this renderer, keyed by engine::Texture::id().
  struct SpriteTexture {
    std::weak_ptr<const engine::Texture> source;  // the entry goes once this expires
    SDL_Texture* texture = nullptr;               // the whole picture; null when kept in pieces or not decodable
    // Software renderer: a large picture (more than m_piecedBytes) is kept only in the parts
    // its drawn sprites show, each decoded from the PNG a row at a time (png_rows.h), so the
    // whole picture is never in memory.
    bool pieced = false;
    std::vector<SpritePiece> pieces;
    int width = 0;
    int height = 0;
    uint64_t lastDrawn = 0;  // frame number
    // Software renderer: which pixels are opaque, and the largest opaque rectangle of each
    // sprite rect asked about (keyed by the rect's x, y, w, h, 16 bits each).
    std::vector<bool> opaque;
    std::unordered_map<uint64_t, SDL_Rect> interiors;
    [[nodiscard]] bool drawable() const noexcept { return texture || pieced; }
  };

  // A texture kept for layers at one nesting depth, grown as larger layers need it.
  struct LayerTexture {
    SDL_Texture* target = nullptr;  // drawn into
    SDL_Texture* copy = nullptr;    // the read-back picture, where there is no premultiplied blend
    int width = 0;
    int height = 0;
  };
  // A layer being drawn. Its texture's top-left is `area`'s in the output.
  struct OpenLayer {
    enum class Mode { TEXTURE, SKIPPED, DIRECT } mode = Mode::TEXTURE;
    SDL_Rect area{};
    size_t texture = 0;  // index in m_layerTextures (TEXTURE)
  };

  void BeginLayer(const engine::DrawCommand& _c);
  void EndLayer(const engine::DrawCommand& _c);
  // The texture for layers at this depth, at least this large; null (logged once) on failure.
  LayerTexture* LayerTextureFor(size_t _depth, int _width, int _height);
  // The innermost open layer that draws into a texture, or null.
  [[nodiscard]] const OpenLayer* InnermostTextureLayer() const noexcept;
  // The open camera's area where it lands on the target it composites onto: the innermost
  // texture layer's, or the output's.
  [[nodiscard]] SDL_Rect CameraAreaOnTarget() const noexcept;
  // Makes the innermost open layer's texture (or the canvas's own output) the target, with its
  // clip and the mapping into it.
  void UseInnermostTarget();
  void DrawShape(const engine::DrawCommand& _c);

  // ---- cameras (camera_pass.cpp)
  // A render texture's pixels over the open camera's area: rows of premultiplied pixels, their bytes
  // in the order of the layer textures (B, G, R, A; camera_pass.cpp).
  struct TargetPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    bool blank = true;  // every pixel transparent black (set by clears, so nothing is uploaded)
    // Blank, but `rgba` still holds what was there before: a clear to transparent black only says
    // so, and the bytes are written when something reads them (Zeroed), as most targets cleared
    // are drawn over whole before that.
    bool stale = false;
    uint64_t lastDrawn = 0;  // frame number
  };
  struct OpenCamera {
    int pass = -1;
    SDL_Rect area{};           // output pixels, inside what the target below shows
    bool intoTargets = false;  // drawing into a layer texture read back into the targets
    engine::RenderTargetIdentifier current{engine::RenderTargetIdentifier::CURRENT_ACTIVE};
  };
  // The software renderer's picture of a camera as it was last composited onto the target
  // below, with what it was drawn from: a camera whose commands, pass, materials and place are
  // the same again is composited from it, not drawn again. Kept only for a camera at the top
  // (no layer around it) whose targets start blank and that composites once onto the screen,
  // so its picture depends on nothing else.
  struct KeptCamera {
    std::vector<engine::DrawCommand> commands;  // CAMERA_BEGIN .. CAMERA_END
    engine::CameraPass pass;
    std::vector<uint64_t> materialVersions;
    float scale = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    SDL_Rect area{};
    // The picture's size (0: nothing kept) and whether it is blank (nothing to composite).
    int width = 0;
    int height = 0;
    bool blank = true;
    // The picture in straight colours over its top-left `width` x `height` texels, written as it
    // is composited when the camera is drawn and copied through the clip while it stays the same.
    // Reused while it is large enough, so a breathing camera does not make one per frame.
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
  };
  void DropKeptCameras() noexcept;
  // The software renderer's picture of the screen around the list's first camera at the top (no
  // layer open around it), as the commands before that camera leave it, with what it was drawn
  // from: a frame whose commands before the camera, clear colour and place are the same, drawn
  // inside the picture's area, starts from it instead of drawing them (an anima that breathes
  // over a still background draws only itself). Kept only where no command after the camera
  // covers any of it: those leave out what they cover from the commands before them.
  struct UnderCamera {
    std::vector<engine::DrawCommand> commands;  // the commands before the camera
    engine::Color clearColor{};
    float scale = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    SDL_Rect area{};                 // output pixels
    SDL_Texture* texture = nullptr;  // the screen's pixels over `area`
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    int textureWidth = 0;
    int textureHeight = 0;
  };
  void DropUnderCamera() noexcept;
  // The index of the list's first CAMERA_BEGIN outside layers; the list's size when none.
  [[nodiscard]] static size_t FirstTopCamera(const engine::DrawList& _list) noexcept;
  // Where the picture under the camera at `_begin` is kept for a part (output pixels) that goes
  // through the camera: the part with room for the camera to breathe or drift in, on the screen
  // (the part alone where that room would cut what a part may not cut); empty when the part does
  // not reach the camera.
  [[nodiscard]] SDL_Rect UnderCameraArea(const engine::DrawList& _list, size_t _begin, const SDL_Rect& _part) const noexcept;
  // True when the kept picture holds what the commands before the camera at `_begin` draw over
  // `_area` (output pixels) now.
  [[nodiscard]] bool UnderCameraFits(const engine::DrawList& _list, size_t _begin, const SDL_Rect& _area) const;
  // Reads the screen over `_area` as the commands before the camera at `_begin` left it into the
  // kept picture, unless a command from the camera on covers some of it.
  void KeepUnderCamera(const engine::DrawList& _list, size_t _begin, const SDL_Rect& _area);
  // The camera's picture composited from what was kept when it is the same (true: its commands
  // are skipped); otherwise false and, where the camera may be kept, its drawing is recorded.
  bool CompositeKeptCamera(const engine::DrawList& _list, size_t _begin);
  // The output pixels a camera draws over: its rect, with room for the widest outline its pass
  // asks for (not yet cut to what shows).
  [[nodiscard]] SDL_Rect CameraArea(const engine::DrawCommand& _c, const engine::CameraPass& _pass) const noexcept;
  // The same on the output `_map` maps onto.
  [[nodiscard]] static SDL_Rect CameraAreaOn(const LetterboxMapping& _map, const engine::DrawCommand& _c,
                                             const engine::CameraPass& _pass) noexcept;
  // False when the camera shows nothing here (its commands are skipped).
  bool BeginCamera(const engine::DrawCommand& _c);
  void EndCamera();
  void RunCameraSteps(engine::CameraEvent _event);
  void RunCameraStep(const engine::RenderCommand& _step);
  // The texture's pixels, sized to the open camera's area (blank when they were not yet).
  TargetPixels& PixelsOf(const engine::RenderTexture& _texture);
  // The pixels' bytes, written as transparent black first when they are blank but stale.
  static const std::vector<uint8_t>& Zeroed(TargetPixels& _pixels);
  // Copies premultiplied pixels onto the target active below the camera, at its area.
  void CompositeOntoActive(const TargetPixels& _pixels);
  // Uploads pixels into the streaming texture (R, G, B, A bytes; straight colours when asked);
  // null (logged once) on failure.
  SDL_Texture* Upload(const TargetPixels& _pixels, bool _straight);
  // Writes pixels into the top-left of a streaming texture of UPLOAD_FORMAT at least as large,
  // as Upload does; false when it cannot be locked.
  static bool WritePixels(SDL_Texture* _texture, const TargetPixels& _pixels, bool _straight);
  // The kept camera's texture, made or grown to hold `_w` x `_h` texels; null when it cannot be.
  SDL_Texture* KeptTexture(KeptCamera& _kept, int _w, int _h);
  void WarnCamera(const char* _what);
  // The camera's usual outline pass (its two targets cleared, the outline into one texture that is
  // then drawn onto the target below) drawn by the GPU from the camera's layer texture, with no
  // read-back: the coverage grown by a maximum blend, then the outline colour and the picture over
  // it. False (nothing drawn) when the pass is another one or the renderer cannot blend so.
  bool DrawOutlineOnGpu(const engine::CameraPass& _pass);
  // The two textures of grown coverage, made at least this large; false (logged once) on failure.
  bool GrownTargets(int _w, int _h);

  // The corner radius a shape is drawn with, in logical pixels.
  [[nodiscard]] static float ShapeRadius(const engine::DrawCommand& _c) noexcept;

  // The software renderer's own ways to draw (see shape_cache.h for why): upright rectangles as
  // fills or baked textures, sprites at their own size as plain copies, and nothing of either
  // where a later command of the same kind is sure to cover it with opaque pixels.
  struct FlatPlan {
    enum class Kind { OTHER, NOTHING, DRAW } kind = Kind::OTHER;  // OTHER: not upright
    SDL_Rect shape{};                                             // output pixels, on whole pixels
    SDL_Rect part{};                                              // what the fill shows, relative to `shape`
    int radius16 = 0;                                             // sixteenths of an output pixel
    SDL_Color top{};
    SDL_Color bottom{};
  };
  struct Occluder {
    size_t command = 0;  // index in the list
    SDL_Rect rect{};     // output pixels
  };
  [[nodiscard]] FlatPlan PlanFlatShape(const engine::DrawCommand& _c, float _radius) const noexcept;
  // Where an untinted upright sprite at its own size copies from and to (empty when nothing
  // shows); false when the sprite is not drawn so.
  [[nodiscard]] bool PlanSpriteCopy(const engine::DrawCommand& _c, SDL_Rect& _from, SDL_Rect& _to) const noexcept;
  // Rows of fills when the shape is opaque and square-cornered, a baked texture otherwise.
  // False when it is not upright or cannot be kept (the caller draws it as triangles).
  bool DrawFlatShape(const engine::DrawCommand& _c, float _radius);
  // The opaque parts of what the list's commands outside layers draw as fills and copies.
  void FindOccluders(const engine::DrawList& _list);
  // The logical screen's place in the output (m_map), in whole pixels.
  [[nodiscard]] SDL_Rect ScreenRect() const noexcept;
  // The bars around the logical screen (the whole output, off the software renderer).
  void DrawBars(int _outputWidth, int _outputHeight);
  // The clear colour and the commands, clipped to `_area` of the output; the screen under the
  // first camera at the top is kept over `_keepUnder` (inside `_area`; empty: not kept).
  // A new frame for the caches that count frames (scaled pictures, sprite textures, targets):
  // once before a frame's commands are drawn, in one area or several.
  void NextFrame();
  void DrawCommands(const engine::DrawList& _list, const SDL_Rect& _area, const SDL_Rect& _keepUnder = SDL_Rect{});
  // `_area` without what the commands from index `_from` on cover, as rects that do not
  // overlap (all of it while a layer is open: later commands may draw elsewhere).
  void VisibleParts(const SDL_Rect& _area, size_t _from, std::vector<SDL_Rect>& _out) const;
  // The largest opaque rectangle of the sprite's part of its texture (texture pixels).
  SDL_Rect SpriteInterior(SpriteTexture& _texture, const engine::Sprite& _sprite);
  // The entry's image in the colour, made when missing; null when it cannot be made.
  SDL_Texture* TintedText(TextEntry& _entry, SDL_Color _color);
  static void DestroyText(TextEntry& _entry) noexcept;
  void DrawText(const engine::DrawCommand& _c);
  // False when the sprite's texture has no picture (so the caller draws the placeholder).
  bool DrawSprite(const engine::DrawCommand& _c);
  // The software renderer's way to draw an upright, untinted sprite shown at its own size: a
  // plain copy of its pixels. False when the sprite is not drawn so.
  bool CopySprite(const engine::DrawCommand& _c, SpriteTexture& _texture);
  // The software renderer's way to draw an upright, untinted, unsliced sprite shown scaled: its
  // triangles are drawn once, unblended, into a texture of the output pixels they touch, which
  // is then blended on as a plain copy. SDL scales such a sprite into a picture of its size and
  // blends that on, so the copy shows the same pixels, and a clip cuts it exactly. False when
  // the sprite is not drawn so (m_vertices and m_spriteIndices hold its triangles).
  bool DrawScaledCopy(const engine::DrawCommand& _c, SDL_Texture* _texture, uint64_t _id);
  void DropScaledSprites() noexcept;
  // The sprite's texture, decoded when missing; of a picture kept in pieces, `_sprite`'s piece
  // is made in the same pass (when given).
  SpriteTexture& FindOrDecode(const std::shared_ptr<const engine::Texture>& _texture, const engine::Sprite* _sprite = nullptr);
  // The texture that holds the sprite's part of the picture, and that texture's place in the
  // picture (all of it for a whole one); a null texture when it cannot be made (logged once).
  struct PieceRef {
    SDL_Texture* texture = nullptr;
    SDL_Rect area{};
  };
  PieceRef PieceOf(SpriteTexture& _texture, const engine::Sprite& _sprite);
  // Reads the picture's rows once: its opaque pixels when not known yet, and a piece over `_area`
  // (when given). False (logged once) when the PNG cannot be read.
  bool ReadPieces(SpriteTexture& _texture, const std::string& _png, const SDL_Rect* _area);
  // The part of the picture a piece for the sprite holds: its rect and a margin.
  [[nodiscard]] static SDL_Rect PieceArea(const SpriteTexture& _texture, const engine::Sprite& _sprite) noexcept;
  static void DestroySprite(SpriteTexture& _texture) noexcept;
  void SweepSpriteTextures();
  // The cached text image for a key, laid out and rasterised when missing; null on failure.
  TextEntry* FindOrRenderText(TextKey&& _key);
  // The least recently asked for go while more than TEXT_CACHE_CAPACITY are kept, or while their
  // bytes are over the byte bound (SetTextBytes) as long as the one to go was not asked for in
  // this frame or the last: a screen's texts stay however many bytes they take.
  void TrimTexts() noexcept;
  void SubmitMesh();

  SDL_Renderer* m_renderer;
  FontLibrary& m_fonts;
  // Shape edges fade over this many output pixels. SDL's software renderer puts triangle
  // corners on whole pixels (cutting the fraction off), where a soft edge would only smear;
  // there the edge is hard and corners are rounded to the nearest pixel instead.
  float m_fringe = 1.0f;
  float m_snapBias = 0.0f;
  bool m_software = false;
  LetterboxMapping m_map;
  TextList m_textLru;  // most recently used first
  std::unordered_map<TextKey, TextList::iterator, TextKeyHash> m_textIndex;
  uint64_t m_textRendered = 0;
  uint64_t m_textReused = 0;
  uint64_t m_textTinted = 0;
  size_t m_textBytes = 0;
  size_t m_textBudget = 0;
  ShapeCache m_shapes{SdlRenderer::SHAPE_CACHE_CAPACITY, SdlRenderer::SHAPE_CACHE_BYTES, SdlRenderer::SHAPE_CACHE_LARGEST_BYTES};
  bool m_warnedShapes = false;  // each failure is logged once, not every frame
  bool m_warnedText = false;
  bool m_warnedLayers = false;
  // Layers: the canvas's own target (null: the window or surface), the mapping and the screen's
  // clip there, the textures by depth, the open layers, and whether the renderer blends
  // premultiplied. Layer areas are in output pixels.
  SDL_Texture* m_baseTarget = nullptr;
  LetterboxMapping m_outputMap;
  SDL_Rect m_screenClip{};
  std::vector<LayerTexture> m_layerTextures;
  std::vector<OpenLayer> m_openLayers;
  SDL_BlendMode m_premultiplied = SDL_BLENDMODE_INVALID;
  bool m_premultipliedKnown = false;
  uint64_t m_layersDrawn = 0;
  std::vector<uint8_t> m_readBack;
  // Cameras: the list being drawn (for its passes), the camera open now, its targets' pixels by
  // texture id, the streaming texture for uploads and scratch for the outline.
  const engine::DrawList* m_list = nullptr;
  OpenCamera m_camera;
  bool m_cameraOpen = false;
  std::unordered_map<uint64_t, TargetPixels> m_targets;
  std::vector<KeptCamera> m_keptCameras;  // by the camera's index in the list
  // The camera being recorded for keeping (index in m_keptCameras; -1: none), and whether what it
  // did still allows keeping it: the number of composites onto the target below.
  long m_recording = -1;
  bool m_recordable = false;
  int m_recordedComposites = 0;
  uint64_t m_camerasKeptUsed = 0;
  UnderCamera m_underCamera;
  uint64_t m_underCameraUsed = 0;
  uint64_t m_underCameraKept = 0;
  std::vector<uint64_t> m_keptVersions;
  SDL_Texture* m_upload = nullptr;
  int m_uploadWidth = 0;
  int m_uploadHeight = 0;
  std::vector<uint8_t> m_outlineScratch;
  TargetPixels m_outlinePixels;
  bool m_warnedCameras = false;
  uint64_t m_outlinesDrawn = 0;
  // The GPU's outline: whether the renderer can take the maximum blend (WebGL's blend extension),
  // and its two textures of grown coverage (across, then down).
  bool m_gpuOutline = false;
  SDL_Texture* m_grownAcross = nullptr;
  SDL_Texture* m_grownDown = nullptr;
  int m_grownWidth = 0;
  int m_grownHeight = 0;
  std::unordered_map<uint64_t, SpriteTexture> m_spriteTextures;
  uint64_t m_frame = 0;
  uint64_t m_spritesDecoded = 0;
  size_t m_piecedBytes = SdlRenderer::PIECED_TEXTURE_BYTES;
  bool m_warnedPieces = false;
  // Scaled sprites kept at their output size (DrawScaledCopy), most recently drawn first. The
  // key is the sprite's texture and rect and where its corners fall inside the kept picture.
  struct ScaledKey {
    uint64_t texture = 0;
    float srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    float left = 0, top = 0, right = 0, bottom = 0;  // output pixels, from the picture's top-left
    int width = 0;
    int height = 0;
    friend bool operator==(const ScaledKey&, const ScaledKey&) = default;
  };
  struct ScaledSprite {
    ScaledKey key;
    SDL_Texture* texture = nullptr;
    size_t bytes = 0;
  };
  std::list<ScaledSprite> m_scaled;
  size_t m_scaledBytes = 0;
  size_t m_scaledBudget = SdlRenderer::SCALED_SPRITE_BYTES;
  int m_scaledOutputWidth = 0;  // the output size the kept pictures were made for
  int m_scaledOutputHeight = 0;
  uint64_t m_spritesScaled = 0;
  std::vector<SDL_Vertex> m_scaledVertices;
  // The keys drawn in the last frame and in this one: a picture is kept from its second frame
  // at the same place on, so one that moves every frame is scaled as it is drawn, as before.
  std::vector<ScaledKey> m_scaledSeenLast;
  std::vector<ScaledKey> m_scaledSeen;
  // Scratch buffers reused from shape to shape.
  std::vector<engine::Vec2> m_outline;
  std::vector<engine::Vec2> m_points;
  std::vector<engine::Color> m_colors;
  shapes::Mesh m_mesh;
  std::vector<SDL_Vertex> m_vertices;
  std::vector<std::vector<engine::Vec2>> m_fillParts;
  std::vector<engine::Vec2> m_piece;
  std::vector<int> m_spriteIndices;
  std::vector<uint32_t> m_tintPixels;
  std::vector<Occluder> m_occluders;  // in list order
  size_t m_command = 0;               // the command being drawn
  std::vector<SDL_Rect> m_visible;
  std::vector<ShapeCopy> m_shapeCopies;
};

// A 0..1 colour channel as a byte, and a colour as SDL's.
inline Uint8 ToByte(float _v) noexcept { return static_cast<Uint8>(std::lround(std::clamp(_v, 0.0f, 1.0f) * 255.0f)); }
inline SDL_Color ToSdl(const engine::Color& _c) noexcept { return {ToByte(_c.r), ToByte(_c.g), ToByte(_c.b), ToByte(_c.a)}; }

// `_r` moved by (_dx, _dy).
inline SDL_Rect Offset(SDL_Rect _r, int _dx, int _dy) noexcept { return {_r.x + _dx, _r.y + _dy, _r.w, _r.h}; }

// A 720 x 1280 surface for screenshots and offscreen drawing, drawn by SDL's software
// renderer at its own size: round corners are smoothed by the canvas's baked shapes, text is
// rasterised at the size it shows.
class OffscreenTarget {
 public:
  OffscreenTarget() = default;
  ~OffscreenTarget();
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  [[nodiscard]] bool Create(FontLibrary& _fonts, std::string* _error);
  // Draws the list and waits until the surface holds it.
  void Render(const engine::DrawList& _list);
  [[nodiscard]] bool SavePng(const std::string& _path, std::string* _error);
  // The last frame drawn, at the logical size.
  [[nodiscard]] bool ReadPixels(engine::Pixels& _out, std::string* _error) const;
  [[nodiscard]] bool created() const noexcept { return m_canvas != nullptr; }
  [[nodiscard]] const Canvas* canvas() const noexcept { return m_canvas.get(); }
  [[nodiscard]] Canvas* canvas() noexcept { return m_canvas.get(); }

 private:
  SDL_Renderer* m_renderer = nullptr;
  SDL_Surface* m_surface = nullptr;  // the frame, drawn into directly
  std::unique_ptr<Canvas> m_canvas;
};

}  // namespace platform::sdl
