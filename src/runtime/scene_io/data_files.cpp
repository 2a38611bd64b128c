// SPDX-License-Identifier: MIT
// The data files that are lists rather than object trees: animator controllers, the
// audio clips, the build order and the level table.

#include "runtime/scene_io/data_files.h"

#include <algorithm>

#include "runtime/scene_io/typed_doc.h"

namespace quarry::scene_io {

// Clips are read before layers, whatever their order in the file, because states store clips as
// indexes. `clips` may be missing, `layers` may not. The first refusal throws, so no half-read
// controller is returned.
std::unique_ptr<AnimatorController> readController(const std::string& name, const std::string& file,
                                                   const JsonValue& doc) {
  Doc d(file);
  d.object(doc, "$", "an animator controller {\"clips\", \"layers\"}");
  d.keys(doc, "$", {"generated", "clips", "layers"}, "an animator controller");
  d.generatedNote(doc);
  auto ctl = std::make_unique<AnimatorController>();
  ctl->name = name;
  if (const JsonValue* clips = doc.get("clips")) {
    d.array(*clips, "$.clips");
    for (std::size_t k = 0; k < clips->items.size(); ++k) {
      const JsonValue& c = clips->items[k];
      const std::string cp = itemPath("$.clips", k);
      d.object(c, cp);
      d.keys(c, cp, {"name", "length", "loop", "tracks"}, "a clip");
      AnimationClip clip;
      clip.name = d.nonEmpty(d.need(c, "name", cp), memberPath(cp, "name"));
      // States name their clip by name, so each name must be unique. The dereferenced get("name")
      // can't be null here, since need has already found the key.
      for (const auto& other : ctl->clips)
        if (other.name == clip.name)
          fail(d.at(*c.get("name"), memberPath(cp, "name")), "a second clip \"" + clip.name + "\"");
      if (const JsonValue* l = c.get("length")) {
        clip.length = static_cast<float>(d.number(*l, memberPath(cp, "length")));
        // Written as a negated comparison so that NaN is refused too. The test follows the
        // narrowing to float, so a tiny length such as 1e-60, which becomes 0, is also refused.
        if (!(clip.length > 0.0f))
          fail(d.at(*l, memberPath(cp, "length")), "expected a length above 0");
      }
      if (const JsonValue* l = c.get("loop")) clip.loop = d.boolean(*l, memberPath(cp, "loop"));
      if (const JsonValue* tracks = c.get("tracks")) {
        const std::string tsp = memberPath(cp, "tracks");
        d.array(*tracks, tsp);
        for (std::size_t j = 0; j < tracks->items.size(); ++j) {
          const JsonValue& t = tracks->items[j];
          const std::string tp = itemPath(tsp, j);
          d.object(t, tp);
          d.keys(t, tp, {"path", "keys"}, "a track");
          PoseTrack track;
          if (const JsonValue* p = t.get("path")) track.path = d.string(*p, memberPath(tp, "path"));
          // Both flags start off and one key is enough to turn one on: a track whose keys have
          // only "pos" leaves rotation alone.
          track.animatesPosition = track.animatesRotation = false;
          const JsonValue& keys = d.need(t, "keys", tp);
          const std::string ksp = memberPath(tp, "keys");
          d.array(keys, ksp);
          for (std::size_t i = 0; i < keys.items.size(); ++i) {
            const JsonValue& key = keys.items[i];
            const std::string kp = itemPath(ksp, i);
            d.object(key, kp);
            d.keys(key, kp, {"t", "pos", "rot"}, "a key");
            PoseKey pk;
            pk.time = static_cast<float>(d.number(d.need(key, "t", kp), memberPath(kp, "t")));
            // Equal times pass, so 0, 0.5, 0.5 is accepted while 0, 0.5, 0.4 is refused at the
            // third key.
            if (!track.keys.empty() && pk.time < track.keys.back().time)
              fail(d.at(*key.get("t"), memberPath(kp, "t")), "expected keys in ascending time");
            // A key without "pos" in a track where another key has one keeps PoseKey's starting
            // position; the same goes for "rot".
            if (const JsonValue* p = key.get("pos")) {
              pk.position = d.vec<3>(*p, memberPath(kp, "pos"));
              track.animatesPosition = true;
            }
            if (const JsonValue* p = key.get("rot")) {
              pk.rotation = d.vec<3>(*p, memberPath(kp, "rot"));
              track.animatesRotation = true;
            }
            track.keys.push_back(pk);
          }
          clip.tracks.push_back(std::move(track));
        }
      }
      ctl->clips.push_back(std::move(clip));
    }
  }
  const JsonValue& layers = d.need(doc, "layers", "$");
  d.array(layers, "$.layers");
  for (std::size_t k = 0; k < layers.items.size(); ++k) {
    const JsonValue& l = layers.items[k];
    const std::string lp = itemPath("$.layers", k);
    d.object(l, lp);
    d.keys(l, lp, {"name", "default", "states"}, "a layer");
    AnimatorLayer layer;
    layer.name = d.nonEmpty(d.need(l, "name", lp), memberPath(lp, "name"));
    const JsonValue& states = d.need(l, "states", lp);
    const std::string ssp = memberPath(lp, "states");
    d.array(states, ssp);
    for (std::size_t j = 0; j < states.items.size(); ++j) {
      const JsonValue& s = states.items[j];
      const std::string sp = itemPath(ssp, j);
      d.object(s, sp);
      d.keys(s, sp, {"name", "clip", "speed"}, "a state");
      AnimatorState st;
      st.name = d.nonEmpty(d.need(s, "name", sp), memberPath(sp, "name"));
      if (const JsonValue* c = s.get("clip")) {
        const std::string clipName = d.string(*c, memberPath(sp, "clip"));
        // Turns the name into an index into `clips`, which is complete by now and must not be
        // reordered later: with clips "idle" and "run", "run" gives 1. The check below relies on
        // `clip` starting out negative; a state without "clip" keeps that value.
        for (std::size_t i = 0; i < ctl->clips.size(); ++i)
          if (ctl->clips[i].name == clipName) st.clip = static_cast<int>(i);
        if (st.clip < 0)
          fail(d.at(*c, memberPath(sp, "clip")), "no clip \"" + clipName + "\" in this controller");
      }
      if (const JsonValue* sp2 = s.get("speed"))
        st.speed = static_cast<float>(d.number(*sp2, memberPath(sp, "speed")));
      layer.states.push_back(std::move(st));
    }
    if (const JsonValue* def = l.get("default")) {
      const std::string dn = d.string(*def, memberPath(lp, "default"));
      // Cleared first so that a name matching no state shows up as negative below. Without a
      // "default" key, the layer keeps the value AnimatorLayer starts with.
      layer.defaultState = -1;
      for (std::size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == dn) layer.defaultState = static_cast<int>(i);
      if (layer.defaultState < 0)
        fail(d.at(*def, memberPath(lp, "default")), "no state \"" + dn + "\" in this layer");
    }
    ctl->layers.push_back(std::move(layer));
  }
  return ctl;
}

// Keeps the clips in file order. Unlike an animation clip, an audio clip must state its length.
std::vector<AudioClip> readClips(const std::string& file, const JsonValue& doc) {
  Doc d(file);
  d.object(doc, "$", "an audio list {\"clips\": [...]}");
  d.keys(doc, "$", {"generated", "clips"}, "an audio list");
  d.generatedNote(doc);
  const JsonValue& clips = d.need(doc, "clips", "$");
  d.array(clips, "$.clips");
  std::vector<AudioClip> out;
  for (std::size_t k = 0; k < clips.items.size(); ++k) {
    const JsonValue& c = clips.items[k];
    const std::string cp = itemPath("$.clips", k);
    d.object(c, cp);
    d.keys(c, cp, {"name", "length", "synth"}, "an audio clip");
    AudioClip clip;
    clip.name = d.nonEmpty(d.need(c, "name", cp), memberPath(cp, "name"));
    for (const auto& other : out)
      if (other.name == clip.name)
        fail(d.at(*c.get("name"), memberPath(cp, "name")), "a second clip \"" + clip.name + "\"");
    clip.length = static_cast<float>(d.number(d.need(c, "length", cp), memberPath(cp, "length")));
    // As with animation clips, this refuses zero, negative values and NaN.
    if (!(clip.length > 0.0f))
      fail(d.at(*c.get("length"), memberPath(cp, "length")), "expected a length above 0");
    // Optional, and taken as written: the recipe name isn't compared with any list here.
    if (const JsonValue* s = c.get("synth")) clip.synth = d.string(*s, memberPath(cp, "synth"));
    out.push_back(std::move(clip));
  }
  return out;
}

// Appends to `tags` without clearing it, and does so before the scenes are read, so a refused
// scene entry leaves the tags already added. The scenes may stand in any order in the file and are
// returned sorted by build number.
std::vector<Assets::SceneEntry> readBuildOrder(const std::string& file, const JsonValue& doc,
                                               std::vector<std::string>& tags) {
  Doc d(file);
  d.object(doc, "$", "a build order {\"scenes\", \"tags\"}");
  d.keys(doc, "$", {"scenes", "tags"}, "a build order");
  if (const JsonValue* t = doc.get("tags")) {
    d.array(*t, "$.tags", "an array of tag names");
    for (std::size_t k = 0; k < t->items.size(); ++k)
      tags.push_back(d.nonEmpty(t->items[k], itemPath("$.tags", k)));
  }
  const JsonValue& scenes = d.need(doc, "scenes", "$");
  d.array(scenes, "$.scenes");
  std::vector<Assets::SceneEntry> out;
  // These two lists run parallel to `out`, so the gap check can point at the right entry after the
  // loop. They point into `doc` and match only while `out` is unsorted.
  std::vector<const JsonValue*> buildValues;
  std::vector<std::string> buildPaths;
  for (std::size_t k = 0; k < scenes.items.size(); ++k) {
    const JsonValue& s = scenes.items[k];
    const std::string sp = itemPath("$.scenes", k);
    d.object(s, sp);
    d.keys(s, sp, {"build", "name", "file"}, "a scene entry");
    Assets::SceneEntry e;
    const JsonValue& b = d.need(s, "build", sp);
    const long long n = d.integer(b, memberPath(sp, "build"));
    // Checked before the cast, so the number fits an int; 1000 is the highest accepted.
    if (n < 0 || n > 1000)
      fail(d.at(b, memberPath(sp, "build")), "expected a build number 0, 1, 2, ...");
    e.build = static_cast<int>(n);
    for (std::size_t j = 0; j < out.size(); ++j)
      if (out[j].build == e.build)
        fail(d.at(b, memberPath(sp, "build")),
             "build number " + std::to_string(n) + " is already taken by \"" + out[j].name + "\"");
    e.name = d.nonEmpty(d.need(s, "name", sp), memberPath(sp, "name"));
    const JsonValue& f = d.need(s, "file", sp);
    e.file = d.nonEmpty(f, memberPath(sp, "file"));
    // Kept so that a scene file that turns out to be missing can be reported at the place that
    // named it.
    e.where = d.at(f, memberPath(sp, "file"));
    out.push_back(std::move(e));
    buildValues.push_back(&b);
    buildPaths.push_back(memberPath(sp, "build"));
  }
  // 0, 1, 2, ... without gaps: the first entry past a missing number is the one to blame.
  for (std::size_t expected = 0; expected < out.size(); ++expected) {
    // Looks for each number from 0 to the entry count minus one. As duplicates were refused above,
    // finding them all means there is no gap.
    bool found = false;
    for (const auto& e : out) found = found || e.build == static_cast<int>(expected);
    if (found) continue;
    // Picks the smallest number above the gap. With builds 0, 3, 2 the missing number is 1, and
    // the third entry (build 2) is blamed. Some entry is always above the gap: the numbers are
    // unique and only those below it come earlier.
    std::size_t blame = 0;
    int best = -1;
    for (std::size_t j = 0; j < out.size(); ++j)
      if (out[j].build > static_cast<int>(expected) && (best < 0 || out[j].build < best)) {
        best = out[j].build;
        blame = j;
      }
    fail(d.at(*buildValues[blame], buildPaths[blame]),
         "build numbers must run 0, 1, 2, ... without gaps: " + std::to_string(expected) +
             " is missing");
  }
  // Must come after the gap check, which needs file order. From here on, each entry's index equals
  // its build number.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.build < b.build; });
  return out;
}

// Unlike the build order, the table must already be in level order, so nothing is sorted and each
// entry's index is its level.
std::vector<Assets::LevelEntry> readLevelTable(const std::string& file, const JsonValue& doc) {
  Doc d(file);
  d.object(doc, "$", "a level table {\"levels\": [...]}");
  d.keys(doc, "$", {"levels"}, "a level table");
  const JsonValue& levels = d.need(doc, "levels", "$");
  d.array(levels, "$.levels", "an array of levels");
  if (levels.items.empty()) d.refuse(levels, "$.levels", "expected at least one level");
  std::vector<Assets::LevelEntry> out;
  for (std::size_t k = 0; k < levels.items.size(); ++k) {
    const JsonValue& l = levels.items[k];
    const std::string lp = itemPath("$.levels", k);
    d.object(l, lp, "a level {\"level\", \"countdown\", ...}");
    d.keys(l, lp, {"level", "countdown", "missionStatement", "file", "tile"}, "a level");
    Assets::LevelEntry e;
    e.where = d.at(l, lp);
    const JsonValue& n = d.need(l, "level", lp);
    // Compared as long long, before any narrowing, so a huge number can't wrap into a match. A
    // table starting at level 1 is refused at its first entry with "expected level 0".
    if (d.integer(n, memberPath(lp, "level")) != static_cast<long long>(k))
      d.refuse(n, memberPath(lp, "level"),
               "expected level " + std::to_string(k) + ": the levels run 0, 1, 2, ... in order");
    e.level = static_cast<int>(k);
    const JsonValue& c = d.need(l, "countdown", lp);
    const long long seconds = d.integer(c, memberPath(lp, "countdown"));
    // Both ends are accepted. The range check comes before the cast to int below.
    if (seconds < 1 || seconds > kMaxCountdown)
      d.refuse(c, memberPath(lp, "countdown"),
               "expected a countdown of 1.." + std::to_string(kMaxCountdown) + " whole seconds");
    e.countdown = static_cast<int>(seconds);
    e.missionStatement =
        d.nonEmpty(d.need(l, "missionStatement", lp), memberPath(lp, "missionStatement"));
    const JsonValue& f = d.need(l, "file", lp);
    e.file = d.nonEmpty(f, memberPath(lp, "file"));
    e.fileWhere = d.at(f, memberPath(lp, "file"));
    // Only the ending is checked here, not whether the file exists; fileWhere keeps the place for
    // a later report.
    if (!e.file.ends_with(".json"))
      d.refuse(f, memberPath(lp, "file"), "expected a level file name ending in .json");
    const JsonValue& t = d.need(l, "tile", lp);
    const std::string tp = memberPath(lp, "tile");
    // isArray is tested first, so the item count is read only from an array. Exactly two items are
    // needed because the loop below reads both.
    if (!t.isArray() || t.items.size() != 2)
      d.refuse(t, tp, "expected [column, row]: the tile's place in the level selection's grid");
    long long place[2] = {0, 0};  // column, row
    for (std::size_t i = 0; i < 2; ++i) {
      place[i] = d.integer(t.items[i], itemPath(tp, i));
      // kMaxGridSide itself is out of range, since columns and rows count from 0. A bad number is
      // reported at its own item, not at the whole tile.
      if (place[i] < 0 || place[i] >= kMaxGridSide)
        d.refuse(t.items[i], itemPath(tp, i),
                 "expected a column and a row 0.." + std::to_string(kMaxGridSide - 1));
    }
    e.column = static_cast<int>(place[0]);
    e.row = static_cast<int>(place[1]);
    // No two levels may share a grid cell. Both numbers must match, so [2, 0] and [0, 2] can stand
    // side by side; a clash is reported at the later level and names the earlier one.
    for (const auto& other : out)
      if (other.column == e.column && other.row == e.row)
        d.refuse(t, tp,
                 "tile [" + std::to_string(e.column) + ", " + std::to_string(e.row) +
                     "] is taken by level " + std::to_string(other.level));
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace quarry::scene_io
