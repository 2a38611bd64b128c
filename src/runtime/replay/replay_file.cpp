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

std::uint64_t zigzag(std::int64_t v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
std::int64_t unzigzag(std::uint64_t v) {
  return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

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

 private:
  std::string_view b_;
  std::size_t at_ = 0;
};

/// A value that must fit a 32-bit frame field.
bool fits32(std::int64_t v) {
  return v >= std::numeric_limits<std::int32_t>::min() &&
         v <= std::numeric_limits<std::int32_t>::max();
}

std::string packFrames(const std::vector<Frame>& frames) {
  std::string out;
  Frame prev;
  std::int64_t lastId = 0;
  std::int32_t lastX = 0, lastY = 0;
  std::uint64_t empty = 0;
  const auto flushEmpty = [&] {
    if (empty == 0) return;
    out.push_back(0);
    put(out, empty);
    empty = 0;
  };
  for (const Frame& f : frames) {
    std::uint8_t flags = 0;
    if (f.raw != prev.raw) flags |= kRaw;
    if (f.throttle != prev.throttle) flags |= kThrottle;
    if (f.steering != prev.steering) flags |= kSteering;
    if (f.brake != prev.brake) flags |= kBrake;
    if (keysOf(f) != 0) flags |= kKeys;
    std::uint8_t flags2 = 0;
    if (f.lookX != prev.lookX) flags2 |= kLookX;
    if (f.lookY != prev.lookY) flags2 |= kLookY;
    if (f.zoom != 0) flags2 |= kZoom;
    std::uint8_t arms = 0;
    for (std::size_t i = 0; i < f.arms.size(); ++i)
      if (f.arms[i] != prev.arms[i]) arms |= static_cast<std::uint8_t>(1 << i);
    if (arms != 0) flags2 |= kArms;
    if (flags2 != 0) flags |= kMore;
    if (!f.pointers.empty()) flags |= kPointers;
    if (!f.answers.empty()) flags |= kAnswers;
    if (flags == 0) {
      ++empty;
      continue;
    }
    flushEmpty();
    out.push_back(static_cast<char>(flags));
    if (flags & kMore) out.push_back(static_cast<char>(flags2));
    if (flags2 & kLookX) putSigned(out, std::int64_t{f.lookX} - prev.lookX);
    if (flags2 & kLookY) putSigned(out, std::int64_t{f.lookY} - prev.lookY);
    if (flags2 & kZoom) putSigned(out, f.zoom);
    if (flags2 & kArms) {
      out.push_back(static_cast<char>(arms));
      for (std::size_t i = 0; i < f.arms.size(); ++i)
        if (arms & (1 << i)) putSigned(out, std::int64_t{f.arms[i]} - prev.arms[i]);
    }
    if (flags & kRaw) putSigned(out, f.raw - prev.raw);
    if (flags & kThrottle) putSigned(out, std::int64_t{f.throttle} - prev.throttle);
    if (flags & kSteering) putSigned(out, std::int64_t{f.steering} - prev.steering);
    if (flags & kBrake) putSigned(out, std::int64_t{f.brake} - prev.brake);
    if (flags & kKeys) out.push_back(static_cast<char>(keysOf(f)));
    if (flags & kPointers) {
      put(out, f.pointers.size());
      for (const Pointer& p : f.pointers) {
        out.push_back(static_cast<char>(p.kind));
        putSigned(out, p.id - lastId);
        putSigned(out, std::int64_t{p.x} - lastX);
        putSigned(out, std::int64_t{p.y} - lastY);
        lastId = p.id;
        lastX = p.x;
        lastY = p.y;
      }
    }
    if (flags & kAnswers) {
      put(out, f.answers.size());
      for (const Answer& a : f.answers)
        out.push_back(static_cast<char>((a.video ? 0x80 : 0) | (a.outcome & 0x7F)));
    }
    prev = f;
  }
  flushEmpty();
  return out;
}

bool unpackFrames(std::string_view body, std::uint64_t count, std::vector<Frame>& frames) {
  Reader r(body);
  Frame prev;
  std::int64_t lastId = 0, lastX = 0, lastY = 0;
  while (frames.size() < count) {
    std::uint8_t flags = 0;
    if (!r.byte(flags)) return false;
    if (flags == 0) {
      std::uint64_t n = 0;
      if (!r.get(n) || n == 0 || n > count - frames.size()) return false;
      Frame same = prev;
      clearMoments(same);
      frames.insert(frames.end(), n, same);
      continue;
    }
    Frame f = prev;
    clearMoments(f);
    std::int64_t d = 0;
    std::uint8_t flags2 = 0;
    if ((flags & kMore) && (!r.byte(flags2) || flags2 == 0 || flags2 > 15)) return false;
    if (flags2 & kLookX) {
      if (!r.getSigned(d) || !fits32(f.lookX + d)) return false;
      f.lookX = static_cast<std::int32_t>(f.lookX + d);
    }
    if (flags2 & kLookY) {
      if (!r.getSigned(d) || !fits32(f.lookY + d)) return false;
      f.lookY = static_cast<std::int32_t>(f.lookY + d);
    }
    if (flags2 & kZoom) {
      if (!r.getSigned(d) || !fits32(d) || d == 0) return false;
      f.zoom = static_cast<std::int32_t>(d);
    }
    if (flags2 & kArms) {
      std::uint8_t arms = 0;
      if (!r.byte(arms) || arms == 0 || arms > 127) return false;
      for (std::size_t i = 0; i < f.arms.size(); ++i) {
        if (!(arms & (1 << i))) continue;
        if (!r.getSigned(d) || !fits32(f.arms[i] + d)) return false;
        f.arms[i] = static_cast<std::int32_t>(f.arms[i] + d);
      }
    }
    if (flags & kRaw) {
      if (!r.getSigned(d)) return false;
      f.raw = prev.raw + d;
      if (f.raw < 0) return false;
    }
    std::int32_t* axes[] = {&f.throttle, &f.steering, &f.brake};
    const std::uint8_t axisFlags[] = {kThrottle, kSteering, kBrake};
    for (int i = 0; i < 3; ++i) {
      if (!(flags & axisFlags[i])) continue;
      if (!r.getSigned(d) || !fits32(*axes[i] + d)) return false;
      *axes[i] = static_cast<std::int32_t>(*axes[i] + d);
    }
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
      if (!r.get(n) || n > body.size()) return false;
      for (std::uint64_t i = 0; i < n; ++i) {
        Pointer p;
        std::int64_t dx = 0, dy = 0;
        if (!r.byte(p.kind) || p.kind > 2 || !r.getSigned(d) || !r.getSigned(dx) ||
            !r.getSigned(dy) || !fits32(lastX + dx) || !fits32(lastY + dy))
          return false;
        p.id = lastId + d;
        p.x = static_cast<std::int32_t>(lastX + dx);
        p.y = static_cast<std::int32_t>(lastY + dy);
        lastId = p.id;
        lastX = p.x;
        lastY = p.y;
        f.pointers.push_back(p);
      }
    }
    if (flags & kAnswers) {
      std::uint64_t n = 0;
      if (!r.get(n) || n > body.size()) return false;
      for (std::uint64_t i = 0; i < n; ++i) {
        std::uint8_t b = 0;
        if (!r.byte(b) || (b & 0x7F) > 3) return false;
        f.answers.push_back({(b & 0x80) != 0, static_cast<std::uint8_t>(b & 0x7F)});
      }
    }
    frames.push_back(f);
    prev = f;
  }
  return r.done();
}

}  // namespace

std::int32_t axisSteps(float v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int32_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * kAxisSteps));
}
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

std::string encode(Recording recording) {
  const std::string body = packFrames(recording.frames);
  recording.header["frames"] = recording.frames.size();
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
  const std::string_view body = signedPart.substr(headerEnd + 1);
  if (body.size() != rec.header["body"].get<std::uint64_t>() ||
      !unpackFrames(body, rec.header["frames"].get<std::uint64_t>(), rec.frames)) {
    error = "its frames do not read back (the file is damaged)";
    return std::nullopt;
  }
  return rec;
}

}  // namespace quarry::replay
