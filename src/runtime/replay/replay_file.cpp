// SPDX-License-Identifier: MIT
#include "runtime/replay/replay_file.h"

#include <cmath>
#include <limits>

#include "runtime/core/digest.h"

namespace quarry::replay {

namespace {

using nlohmann::json;

const std::string kMagic = "quarry-replay " + std::to_string(kFormat) + "\n";
const std::string kChecksum = "\nchecksum ";
constexpr std::size_t kChecksumDigits = 16;

// A flags byte of zero never describes a changed frame: it marks a run of unchanged ones. All
// eight bits are taken, so further fields have to go into Flag2, whose upper limit unpackFrames
// checks.
enum Flag : std::uint8_t {
  kRaw = 1,
  kThrottle = 2,
  kSteering = 4,
  kBrake = 8,
  kKeys = 16,
  kPointers = 32,
  kAnswers = 64,
  kMore = 128,  ///< a second flags byte follows
};
enum Flag2 : std::uint8_t { kLookX = 1, kLookY = 2, kZoom = 4, kArms = 8 };

// Puts six buttons into bits 0 to 5, as unpackFrames tests them; pause with drill gives 2 + 16 =
// 18. Keys are stored as they are, not as a change, so a held button costs a keys byte in each
// frame.
std::uint8_t keysOf(const Frame& f) {
  return static_cast<std::uint8_t>((f.back ? 1 : 0) | (f.pause ? 2 : 0) | (f.view ? 4 : 0) |
                                   (f.focusLost ? 8 : 0) | (f.drill ? 16 : 0) |
                                   (f.bucket ? 32 : 0));
}
/// What lasts one frame only: keys, pointers, answers, wheel steps.
void clearMoments(Frame& f) {
  f.back = f.pause = f.view = f.focusLost = f.drill = f.bucket = false;
  f.zoom = 0;
  f.pointers.clear();
  f.answers.clear();
}

// Moves the sign to the lowest bit so that small negative differences stay short: 0, -1, 1, -2
// become 0, 1, 2, 3.
std::uint64_t zigzag(std::int64_t v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
std::int64_t unzigzag(std::uint64_t v) {
  return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

// Writes the low seven bits first and sets the top bit on every byte but the last: 300 becomes
// 0xAC 0x02.
void put(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}
void putSigned(std::string& out, std::int64_t v) {
  put(out, zigzag(v));
}

/// Reads the body; every read says whether the bytes held out.
class Reader {
 public:
  explicit Reader(std::string_view b) : b_(b) {}
  bool get(std::uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (at_ >= b_.size()) return false;
      const auto c = static_cast<unsigned char>(b_[at_++]);
      v |= static_cast<std::uint64_t>(c & 0x7F) << shift;
      if (!(c & 0x80)) return true;
    }
    return false;
  }
  bool getSigned(std::int64_t& v) {
    std::uint64_t u = 0;
    if (!get(u)) return false;
    v = unzigzag(u);
    return true;
  }
  bool byte(std::uint8_t& v) {
    if (at_ >= b_.size()) return false;
    v = static_cast<std::uint8_t>(b_[at_++]);
    return true;
  }
  bool done() const { return at_ == b_.size(); }
  std::size_t left() const { return b_.size() - at_; }

 private:
  std::string_view b_;
  std::size_t at_ = 0;
};

/// `v + d` into `v` when the sum fits a 32-bit frame field (`d` is any number a file holds).
bool addTo32(std::int32_t& v, std::int64_t d) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(std::int64_t{v}, d, &sum) ||
      sum < std::numeric_limits<std::int32_t>::min() ||
      sum > std::numeric_limits<std::int32_t>::max())
    return false;
  v = static_cast<std::int32_t>(sum);
  return true;
}

/// No key, wheel step, pointer event or answer: the frame's copies after it pack to nothing.
bool quiet(const Frame& f) {
  return keysOf(f) == 0 && f.zoom == 0 && f.pointers.empty() && f.answers.empty();
}

/// Packs frames one after the other (runs of quiet ones as their count).
class Packer {
 public:
  void add(const Frame& f) {
    std::uint8_t flags = 0;
    if (f.raw != prev_.raw) flags |= kRaw;
    if (f.throttle != prev_.throttle) flags |= kThrottle;
    if (f.steering != prev_.steering) flags |= kSteering;
    if (f.brake != prev_.brake) flags |= kBrake;
    if (keysOf(f) != 0) flags |= kKeys;
    std::uint8_t flags2 = 0;
    if (f.lookX != prev_.lookX) flags2 |= kLookX;
    if (f.lookY != prev_.lookY) flags2 |= kLookY;
    if (f.zoom != 0) flags2 |= kZoom;
    std::uint8_t arms = 0;
    for (std::size_t i = 0; i < f.arms.size(); ++i)
      if (f.arms[i] != prev_.arms[i]) arms |= static_cast<std::uint8_t>(1 << i);
    if (arms != 0) flags2 |= kArms;
    if (flags2 != 0) flags |= kMore;
    if (!f.pointers.empty()) flags |= kPointers;
    if (!f.answers.empty()) flags |= kAnswers;
    if (flags == 0) {
      ++empty_;
      return;
    }
    flushEmpty();
    out_.push_back(static_cast<char>(flags));
    if (flags & kMore) out_.push_back(static_cast<char>(flags2));
    if (flags2 & kLookX) putSigned(out_, std::int64_t{f.lookX} - prev_.lookX);
    if (flags2 & kLookY) putSigned(out_, std::int64_t{f.lookY} - prev_.lookY);
    if (flags2 & kZoom) putSigned(out_, f.zoom);
    if (flags2 & kArms) {
      out_.push_back(static_cast<char>(arms));
      for (std::size_t i = 0; i < f.arms.size(); ++i)
        if (arms & (1 << i)) putSigned(out_, std::int64_t{f.arms[i]} - prev_.arms[i]);
    }
    if (flags & kRaw) putSigned(out_, f.raw - prev_.raw);
    if (flags & kThrottle) putSigned(out_, std::int64_t{f.throttle} - prev_.throttle);
    if (flags & kSteering) putSigned(out_, std::int64_t{f.steering} - prev_.steering);
    if (flags & kBrake) putSigned(out_, std::int64_t{f.brake} - prev_.brake);
    if (flags & kKeys) out_.push_back(static_cast<char>(keysOf(f)));
    if (flags & kPointers) {
      put(out_, f.pointers.size());
      for (const Pointer& p : f.pointers) {
        out_.push_back(static_cast<char>(p.kind));
        putSigned(out_, p.id - lastId_);
        putSigned(out_, std::int64_t{p.x} - lastX_);
        putSigned(out_, std::int64_t{p.y} - lastY_);
        lastId_ = p.id;
        lastX_ = p.x;
        lastY_ = p.y;
      }
    }
    if (flags & kAnswers) {
      put(out_, f.answers.size());
      for (const Answer& a : f.answers)
        out_.push_back(static_cast<char>((a.video ? 0x80 : 0) | (a.outcome & 0x7F)));
    }
    prev_ = f;
  }
  void add(const FrameRun& run) {
    if (run.count == 0) return;
    add(run.frame);
    if (quiet(run.frame)) {
      empty_ += run.count - 1;  // the same frame again is a frame with nothing new
      return;
    }
    for (std::uint64_t i = 1; i < run.count; ++i) add(run.frame);
  }
  std::string finish() {
    flushEmpty();
    return std::move(out_);
  }

 private:
  void flushEmpty() {
    if (empty_ == 0) return;
    out_.push_back(0);
    put(out_, empty_);
    empty_ = 0;
  }
  std::string out_;
  Frame prev_;
  std::int64_t lastId_ = 0;
  std::int32_t lastX_ = 0, lastY_ = 0;
  std::uint64_t empty_ = 0;
};

/// Reads `count` frames of `body` into `runs`; false when the bytes do not hold them, or hold
/// more, or a value no recording has (a frame time beyond kMaxFrameTime, a field beyond 32 bits).
bool unpackFrames(std::string_view body, std::uint64_t count, std::vector<FrameRun>& runs) {
  Reader r(body);
  Frame prev;
  std::int64_t lastId = 0;
  std::int32_t lastX = 0, lastY = 0;
  std::uint64_t seen = 0;
  while (seen < count) {
    std::uint8_t flags = 0;
    if (!r.byte(flags)) return false;
    if (flags == 0) {
      std::uint64_t n = 0;
      if (!r.get(n) || n == 0 || n > count - seen) return false;
      Frame same = prev;
      clearMoments(same);
      append(runs, same, n);
      seen += n;
      continue;
    }
    Frame f = prev;
    clearMoments(f);
    std::int64_t d = 0;
    std::uint8_t flags2 = 0;
    if ((flags & kMore) && (!r.byte(flags2) || flags2 == 0 || flags2 > 15)) return false;
    if ((flags2 & kLookX) && (!r.getSigned(d) || !addTo32(f.lookX, d))) return false;
    if ((flags2 & kLookY) && (!r.getSigned(d) || !addTo32(f.lookY, d))) return false;
    if (flags2 & kZoom) {
      f.zoom = 0;
      if (!r.getSigned(d) || d == 0 || !addTo32(f.zoom, d)) return false;
    }
    if (flags2 & kArms) {
      std::uint8_t arms = 0;
      if (!r.byte(arms) || arms == 0 || arms > 127) return false;
      for (std::size_t i = 0; i < f.arms.size(); ++i)
        if ((arms & (1 << i)) && (!r.getSigned(d) || !addTo32(f.arms[i], d))) return false;
    }
    if (flags & kRaw) {
      // Within a frame time both ways: the sum stays in range.
      if (!r.getSigned(d) || d < -kMaxFrameTime || d > kMaxFrameTime) return false;
      f.raw = prev.raw + d;
      if (f.raw < 0 || f.raw > kMaxFrameTime) return false;
    }
    std::int32_t* axes[] = {&f.throttle, &f.steering, &f.brake};
    const std::uint8_t axisFlags[] = {kThrottle, kSteering, kBrake};
    for (int i = 0; i < 3; ++i)
      if ((flags & axisFlags[i]) && (!r.getSigned(d) || !addTo32(*axes[i], d))) return false;
    if (flags & kKeys) {
      std::uint8_t k = 0;
      if (!r.byte(k) || k == 0 || k > 63) return false;
      f.back = k & 1;
      f.pause = k & 2;
      f.view = k & 4;
      f.focusLost = k & 8;
      f.drill = k & 16;
      f.bucket = k & 32;
    }
    if (flags & kPointers) {
      std::uint64_t n = 0;
      // Each takes four bytes at least: a count the body cannot hold is refused at once.
      if (!r.get(n) || n == 0 || n > r.left() / 4) return false;
      for (std::uint64_t i = 0; i < n; ++i) {
        Pointer p;
        std::int64_t dx = 0, dy = 0;
        if (!r.byte(p.kind) || p.kind > 2 || !r.getSigned(d) ||
            __builtin_add_overflow(lastId, d, &p.id) || !r.getSigned(dx) || !r.getSigned(dy))
          return false;
        p.x = lastX;
        p.y = lastY;
        if (!addTo32(p.x, dx) || !addTo32(p.y, dy)) return false;
        lastId = p.id;
        lastX = p.x;
        lastY = p.y;
        f.pointers.push_back(p);
      }
    }
    if (flags & kAnswers) {
      std::uint64_t n = 0;
      if (!r.get(n) || n == 0 || n > r.left()) return false;
      for (std::uint64_t i = 0; i < n; ++i) {
        std::uint8_t b = 0;
        if (!r.byte(b) || (b & 0x7F) > 3) return false;
        f.answers.push_back({(b & 0x80) != 0, static_cast<std::uint8_t>(b & 0x7F)});
      }
    }
    append(runs, f);
    prev = f;
    ++seen;
  }
  return r.done();
}

}  // namespace

// Clamps to -1..1 and rounds to the nearest step: 0.5 gives 16384. NaN and the infinities become
// 0, tested first because clamp would let NaN through.
std::int32_t axisSteps(float v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int32_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * kAxisSteps));
}
// Exact for what axisSteps returns: the steps fit a float's mantissa and the divisor is a power of
// two, so quantizing the value again gives the same steps.
float axisValue(std::int32_t steps) {
  return static_cast<float>(steps) / static_cast<float>(kAxisSteps);
}
std::int32_t pointerSteps(float v) {
  if (!std::isfinite(v)) return 0;
  // Far beyond any canvas: kept within the 32-bit steps.
  return static_cast<std::int32_t>(std::lround(std::clamp(v, -1.0e6f, 1.0e6f) * kPointerSteps));
}
float pointerValue(std::int32_t steps) {
  return static_cast<float>(steps) / static_cast<float>(kPointerSteps);
}

void append(std::vector<FrameRun>& runs, const Frame& f, std::uint64_t count) {
  if (count == 0) return;
  if (!runs.empty() && runs.back().frame == f)
    runs.back().count += count;
  else
    runs.push_back({f, count});
}

std::uint64_t frameCount(const std::vector<FrameRun>& runs) {
  std::uint64_t n = 0;
  for (const FrameRun& r : runs) n += r.count;
  return n;
}

std::string encode(Recording recording) {
  Packer packer;
  for (const FrameRun& run : recording.runs) packer.add(run);
  const std::string body = packer.finish();
  recording.header["frames"] = frameCount(recording.runs);
  recording.header["body"] = body.size();
  std::string out =
      kMagic + recording.header.dump(-1, ' ', false, json::error_handler_t::replace) + "\n" + body;
  const std::string sum = Digest().add(out).hex();
  return out + kChecksum + sum + "\n";
}

std::optional<Recording> decode(std::string_view bytes, std::string& error) {
  if (bytes.substr(0, kMagic.size()) != kMagic) {
    error = "it is not a quarry replay (no \"quarry-replay 1\" line at its start)";
    return std::nullopt;
  }
  const std::size_t tail = kChecksum.size() + kChecksumDigits + 1;
  const std::size_t headerEnd = bytes.find('\n', kMagic.size());
  if (headerEnd == std::string_view::npos || bytes.size() < headerEnd + 1 + tail ||
      bytes.substr(bytes.size() - tail, kChecksum.size()) != kChecksum || bytes.back() != '\n') {
    error = "it is truncated (its end and checksum are missing)";
    return std::nullopt;
  }
  const std::string_view signedPart = bytes.substr(0, bytes.size() - tail);
  const std::string_view sum =
      bytes.substr(bytes.size() - tail + kChecksum.size(), kChecksumDigits);
  if (Digest().add(signedPart).hex() != sum) {
    error = "it was changed after it was recorded (its checksum does not match)";
    return std::nullopt;
  }
  Recording rec;
  rec.header = json::parse(bytes.substr(kMagic.size(), headerEnd - kMagic.size()), nullptr, false);
  if (!rec.header.is_object() || !rec.header.contains("frames") ||
      !rec.header["frames"].is_number_unsigned() || !rec.header.contains("body") ||
      !rec.header["body"].is_number_unsigned()) {
    error = "its header is not a replay header";
    return std::nullopt;
  }
  const std::uint64_t frames = rec.header["frames"].get<std::uint64_t>();
  if (frames > kMaxFrames) {
    error = "it claims " + std::to_string(frames) + " frames, more than a recording holds (" +
            std::to_string(kMaxFrames) + ")";
    return std::nullopt;
  }
  const std::string_view body = signedPart.substr(headerEnd + 1);
  if (body.size() != rec.header["body"].get<std::uint64_t>() ||
      !unpackFrames(body, rec.header["frames"].get<std::uint64_t>(), rec.runs)) {
    error = "its frames do not read back (the file is damaged)";
    return std::nullopt;
  }
  return rec;
}

}  // namespace quarry::replay
