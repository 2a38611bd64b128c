// SPDX-License-Identifier: MIT
// Scene files read into objects: every field kind, bindings, delayed calls by name,
// template instances with overrides, and the one message of each kind of broken file.
// Longer than most files: the table of broken files is one case per kind of mistake,
// and it reads best whole.

#include <gmock/gmock.h>

#include "support/marked_text.h"
#include "support/probe.h"
#include "support/scene_fixture.h"

namespace quarry::test {

/// Carries a field of every kind a scene can set.
class AllKinds : public Component {
  QUARRY_COMPONENT(AllKinds)
 public:
  // The numbers are written out because a scene gives an enum field as its number: "mode": 2 has
  // to arrive as Fast.
  enum class Mode { Off = 0, Slow = 1, Fast = 2 };
  // The starting values of the fields a scene can set differ from what
  // EveryFieldKindLandsInItsMember writes, so a field the reader skipped would fail its check
  // instead of passing by luck.
  bool flag = false;
  int count = 0;
  float ratio = 0.0f;
  std::string label;
  Vec2 v2{0.0f};
  Vec3 v3{0.0f};
  Color tint{0.0f, 0.0f, 0.0f, 0.0f};
  Mode mode = Mode::Off;
  // A Ref tests as false while it is empty. A null in the file leaves it so, and so does a path
  // that finds nothing when a template is instantiated.
  Ref<SceneObject> object;
  Ref<Transform> transform;
  Ref<Image> image;
  // Plain pointers to assets that this class does not own. The tests compare them by address with
  // what the asset store returns, so a field must point at the store's own object and not at a
  // copy.
  const Template* prefab = nullptr;
  const AudioClip* clip = nullptr;
  const AnimatorController* controller = nullptr;
  std::vector<int> counts;
  std::vector<Ref<Transform>> points;
  std::vector<Ref<Image>> images;
  std::vector<std::string> words;
  int said = 0;
  // Written by Scale and read by the button tests. It has no entry in the description below, so a
  // change in it comes from a call and not from scene data.
  float scaled = 0.0f;
  std::string heard;

  // Takes a float, yet a binding may write its argument as a whole number: "arg": 2 arrives here
  // as 2.0f.
  void Scale(float f) { scaled = f; }
  void Say(const std::string& s) { heard = s; }
};

// The quoted names are the keys scene files use, and the names after the dot in a binding such as
// "AllKinds.Say". Renaming a member leaves files working as long as its string stays; changing a
// string breaks the scenes in this file that use it.
QUARRY_DESCRIBE(AllKinds) {
  d.field("flag", &AllKinds::flag);
  d.field("count", &AllKinds::count);
  d.field("ratio", &AllKinds::ratio);
  d.field("label", &AllKinds::label);
  d.field("v2", &AllKinds::v2);
  d.field("v3", &AllKinds::v3);
  d.field("tint", &AllKinds::tint);
  d.field("mode", &AllKinds::mode);
  d.field("object", &AllKinds::object);
  d.field("transform", &AllKinds::transform);
  d.field("image", &AllKinds::image);
  d.field("prefab", &AllKinds::prefab);
  d.field("clip", &AllKinds::clip);
  d.field("controller", &AllKinds::controller);
  d.field("counts", &AllKinds::counts);
  d.field("points", &AllKinds::points);
  d.field("images", &AllKinds::images);
  d.field("words", &AllKinds::words);
  d.operation("Scale", &AllKinds::Scale);
  d.operation("Say", &AllKinds::Say);
}

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class SceneFiles : public SceneTest {
 protected:
  // The journal is shared by all probes and outlives a single test. Without this, entries from an
  // earlier test would stand in front of the ones that the ElementsAre checks compare as a whole
  // list.
  void SetUp() override { Probe::journal().clear(); }
};

TEST_F(SceneFiles, EveryFieldKindLandsInItsMember) {
  // The template, the clip and the controller are given to the asset store before the scene is
  // booted, because the scene names all three and a missing template is a load error.
  addTemplate("templates/test/puff", R"({"root": {"name": "Puff"}})");
  assets.setFileText("audio.json",
                     R"({"clips": [{"name": "drill", "length": 0.6, "synth": "drill"}]})");
  assets.setFileText("animators/test_arm.json",
                     R"({"layers": [{"name": "Base", "states": [{"name": "ExcavMain"}]}]})");
  // Holder comes first and points at /HUD/Fill, which is written after it. The reader therefore
  // has to resolve paths once the objects of the file are known, not while it is going through the
  // fields.
  bootJson(R"({"objects": [
    {"name": "Holder", "tag": "Stone", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
     "components": [{"type": "AllKinds",
       "flag": true, "count": -7, "ratio": 0.25, "label": "hello", "v2": [1.5, -2], "v3": [1, 2, 3],
       "tint": "#FF800040", "mode": 2,
       "object": "./Arm", "transform": "./Arm/Tip", "image": "/HUD/Fill",
       "prefab": "templates/test/puff", "clip": "drill", "controller": "test_arm",
       "counts": [3, 1, 2], "points": ["./Arm", "./Arm/Tip", null], "images": ["/HUD/Fill"],
       "words": ["a", "b"]}],
     "children": [{"name": "Arm", "children": [{"name": "Tip"}]}]},
    {"name": "HUD", "children": [{"name": "Fill", "components": [{"type": "Image", "fillAmount": 0.5}]}]}]})");
  auto& k = get<AllKinds>("/Holder");
  EXPECT_TRUE(k.flag);
  EXPECT_EQ(k.count, -7);
  EXPECT_FLOAT_EQ(k.ratio, 0.25f);
  EXPECT_EQ(k.label, "hello");
  EXPECT_EQ(k.v2, Vec2(1.5f, -2.0f));
  EXPECT_EQ(k.v3, Vec3(1, 2, 3));
  // "#FF800040" is read as pairs of hex digits in the order red, green, blue, alpha: FF is 255, 80
  // is 128, 00 is 0 and 40 is 64, each divided by 255. The green is thus about 0.502 and the alpha
  // about 0.251.
  EXPECT_EQ(k.tint, (Color{1.0f, 128 / 255.0f, 0.0f, 64 / 255.0f}));
  EXPECT_EQ(k.mode, AllKinds::Mode::Fast);
  // A path starting with "./" begins at the object that holds the component, so "./Arm" on Holder
  // is /Holder/Arm.
  EXPECT_EQ(k.object.get(), &at("/Holder/Arm"));
  EXPECT_EQ(k.transform.get(), &at("/Holder/Arm/Tip").transform());
  EXPECT_EQ(k.image.get(), &get<Image>("/HUD/Fill"));
  EXPECT_FLOAT_EQ(k.image->fillAmount(), 0.5f);
  // ASSERT stops the test here, since the clip is dereferenced further down and a null pointer
  // would end the whole run instead of failing one test.
  ASSERT_NE(k.prefab, nullptr);
  EXPECT_EQ(k.prefab, &assets.templ("templates/test/puff"));
  ASSERT_NE(k.clip, nullptr);
  EXPECT_EQ(k.clip->name, "drill");
  EXPECT_EQ(k.clip, &assets.clip("drill"));
  ASSERT_NE(k.controller, nullptr);
  EXPECT_EQ(k.controller, &assets.controller("test_arm"));
  EXPECT_THAT(k.counts, ElementsAre(3, 1, 2));
  // The null entry counts as an element. Dropping it would give a size of 2 and shift whatever
  // follows it, so the size is checked before the entries are indexed.
  ASSERT_EQ(k.points.size(), 3u);
  EXPECT_EQ(k.points[0].get(), &at("/Holder/Arm").transform());
  EXPECT_EQ(k.points[1].get(), &at("/Holder/Arm/Tip").transform());
  EXPECT_FALSE(k.points[2]);
  ASSERT_EQ(k.images.size(), 1u);
  EXPECT_EQ(k.images[0].get(), k.image.get());
  EXPECT_THAT(k.words, ElementsAre("a", "b"));

  SceneObject& holder = at("/Holder");
  EXPECT_EQ(holder.tag(), "Stone");
  EXPECT_EQ(holder.transform().localPosition(), Vec3(1, 2, 3));
  // The file gives degrees and the transform keeps a rotation that is converted back here, so the
  // angle is compared with a tolerance and not exactly.
  EXPECT_NEAR(toEulerDegrees(holder.transform().localRotation()).y, 90.0f, 1e-3f);
  EXPECT_EQ(holder.transform().localScale(), Vec3(2, 2, 2));
}

TEST_F(SceneFiles, ObjectsKeepFileOrderActiveFlagsAndComponentOrder) {
  // Both components are probes, so nothing but their order tells them apart. A journal entry
  // begins with the probe's label, which is how the last check can see that the label was set
  // before the created hook wrote it.
  bootJson(R"({"objects": [
    {"name": "Root", "components": [{"type": "Probe", "label": "first"}, {"type": "Probe", "label": "second"}],
     "children": [{"name": "B"}, {"name": "A", "active": false}, {"name": "C"}]}]})");
  Transform& root = at("/Root").transform();
  // The inactive child counts as well: being switched off does not take A out of the list or move
  // C forward.
  ASSERT_EQ(root.childCount(), 3);
  EXPECT_EQ(root.child(0).object().name(), "B");
  EXPECT_EQ(root.child(1).object().name(), "A");
  // A is off by its own flag. C is asked about the whole hierarchy instead, which shows that a
  // switched-off sibling does not affect it.
  EXPECT_FALSE(root.child(1).object().activeSelf());
  EXPECT_TRUE(root.child(2).object().activeInHierarchy());
  auto probes = at("/Root").getComponents<Probe>();
  ASSERT_EQ(probes.size(), 2u);
  EXPECT_EQ(probes[0]->label, "first");
  EXPECT_EQ(probes[1]->label, "second");
  // Fields are set before the created hooks run.
  EXPECT_THAT(Probe::journal(),
              ElementsAre("first.created", "first.enabled", "second.created", "second.enabled"));
}

TEST_F(SceneFiles, ButtonBindingsCallTheNamedOperationWithTheirArgument) {
  // One operation of each argument kind is bound: none, an integer, a string and a float. Target
  // carries two component types, so the part of "call" before the dot has to pick the right one.
  bootJson(R"({"objects": [
    {"name": "Target", "components": [{"type": "Probe", "label": "t"}, {"type": "AllKinds"}]},
    {"name": "Go", "components": [{"type": "Button",
      "onClick": [{"target": "/Target", "call": "Probe.Ping"},
                  {"target": "/Target", "call": "Probe.PingWith", "arg": 5},
                  {"target": "/Target", "call": "AllKinds.Say", "arg": "hi"}],
      "onPress": [{"target": "/Target", "call": "AllKinds.Scale", "arg": 0.5}],
      "onRelease": [{"target": "/Target", "call": "AllKinds.Scale", "arg": 2}]}]}]})");
  auto& button = get<Button>("/Go");
  auto& probe = get<Probe>("/Target");
  auto& kinds = get<AllKinds>("/Target");
  button.onPress.invoke();
  EXPECT_FLOAT_EQ(kinds.scaled, 0.5f);
  // A press must not set off the onClick list. If the three lists were mixed up, the count would
  // already have moved here.
  EXPECT_EQ(probe.pings, 0);
  button.onRelease.invoke();
  EXPECT_FLOAT_EQ(kinds.scaled, 2.0f);
  button.onClick.invoke();
  EXPECT_EQ(probe.pings, 6);  // Ping, then PingWith(5)
  EXPECT_EQ(kinds.heard, "hi");
}

TEST_F(SceneFiles, AnOverriddenBindingListReplacesTheTemplatesList) {
  // The template's root has a Probe and a Button whose two lists both target "~", the root of the
  // instance. The scene then overrides onClick alone.
  addTemplate("templates/test/key",
              R"({"root": {"name": "Key", "components": [{"type": "Probe", "label": "own"},
    {"type": "Button", "onClick": [{"target": "~", "call": "Probe.Ping"}], "onPress": [{"target": "~", "call": "Probe.Ping"}]}]}})");
  bootJson(R"({"objects": [{"name": "T", "components": [{"type": "Probe", "label": "t"}]},
    {"template": "templates/test/key", "override": {"": {"components": {"Button": {
      "onClick": [{"target": "/T", "call": "Probe.PingWith", "arg": 2}]}}}}}]})");
  auto& button = get<Button>("/Key");
  button.onClick.invoke();
  // Had the new list been added to the template's instead of replacing it, the click would also
  // have reached the probe on /Key, and the next check would find 1 there instead of 0.
  EXPECT_EQ(get<Probe>("/T").pings, 2);
  EXPECT_EQ(get<Probe>("/Key").pings, 0);
  button.onPress.invoke();  // not overridden: the template's own binding stays
  EXPECT_EQ(get<Probe>("/Key").pings, 1);
}

TEST_F(SceneFiles, ABindingWhoseTargetIsGoneLogsAnErrorAndTheOthersStillRun) {
  // The binding to the doomed object stands first in the list, so a loop that gave up at the first
  // failure would not get to /Kept.
  bootJson(R"({"objects": [
    {"name": "Doomed", "components": [{"type": "Probe", "label": "d"}]},
    {"name": "Kept", "components": [{"type": "Probe", "label": "k"}]},
    {"name": "Go", "components": [{"type": "Button", "onClick": [
      {"target": "/Doomed", "call": "Probe.Ping"}, {"target": "/Kept", "call": "Probe.Ping"}]}]}]})");
  auto& kept = get<Probe>("/Kept");
  // The tick after destroy lets the removal take effect, so the click meets a target that is
  // really gone.
  destroy(at("/Doomed"));
  tick();
  get<Button>("/Go").onClick.invoke();
  EXPECT_EQ(kept.pings, 1);
  // The message quotes the path as the scene file wrote it. That text has to outlive the object,
  // since there is nothing left to ask for its name.
  EXPECT_TRUE(logged("button: no target for Probe.Ping on \"/Doomed\""));
}

TEST_F(SceneFiles, ABindingWhoseTargetYieldedReachesTheRootThatTookItsPlace) {
  // The scene's own copy went away; an object of the same absolute path answers instead
  // (a single-instance object surviving from an earlier scene).
  bootJson(R"({"objects": [
    {"name": "Ads", "components": [{"type": "Probe", "label": "copy"}]},
    {"name": "Go", "components": [{"type": "Button", "onClick": [
      {"target": "/Ads", "call": "Probe.Ping"}]}]}]})");
  // The binding was made to the first Ads. Once that is gone, the button has to fall back on its
  // path and look it up again at the click.
  destroy(at("/Ads"));
  tick();
  // Made by hand after the scene was loaded, so the binding cannot have known this object from the
  // start. As a root called "Ads" it answers to the path "/Ads".
  auto& survivor = make("Ads").addComponent<Probe>();
  get<Button>("/Go").onClick.invoke();
  EXPECT_EQ(survivor.pings, 1);
  // The lookup by path must succeed before an error is reported; a line here would mean the button
  // complained first and recovered afterwards.
  EXPECT_FALSE(logged("button: no target for Probe.Ping on \"/Ads\""));
}

TEST_F(SceneFiles, AButtonCanLoadAnotherInlineScene) {
  bootJson(R"({"objects": [{"name": "Menu"}]})", "menu.json");
  // Adding a scene registers it without loading it. The booted scene has build number 0, so this
  // one gets 1.
  const int next = addSceneJson(R"({"objects": [{"name": "Level", "tag": "Drill",
    "components": [{"type": "Probe", "label": "level"}]}]})",
                                "level.json");
  EXPECT_EQ(next, 1);
  // The change of scene is checked after a tick. The test calls load directly with the number that
  // addSceneJson returned.
  scenes::load(next);
  tick();
  // at() throws for a path that does not exist, so the exception is the proof that the first scene
  // was unloaded.
  EXPECT_THROW(at("/Menu"), std::runtime_error);
  EXPECT_EQ(findAllWithTag("Drill").size(), 1u);
  EXPECT_EQ(scenes::activeName(), "level.json");
  EXPECT_FALSE(logged("undeclared tag"));
}

TEST_F(SceneFiles, ADelayedCallByNameReachesTheNamedOperation) {
  bootJson(R"({"objects": [{"name": "P", "components": [{"type": "Probe", "label": "p"}]}]})");
  auto& p = get<Probe>("/P");
  tick();
  // The operation is found by its described name, here without the type in front because the probe
  // calls itself.
  p.callLater("Ping", 0.5f);
  // Stops one frame short of the half second, and the single tick below crosses it. Together the
  // two checks pin the call to one frame, so both an early and a late call would fail.
  tick(frames(0.5) - 1);
  EXPECT_EQ(p.pings, 0);
  tick();
  EXPECT_EQ(p.pings, 1);
}

// Shared by the two crate tests. The root refers down to Lid and Knob, and Body refers up to the
// root with "~", so both directions are covered. Its one Probe sits on Knob, which is why each
// copy adds just two entries to the journal.
constexpr const char* kCrate = R"({"root": {
  "name": "Crate", "active": true,
  "components": [{"type": "AllKinds", "count": 1, "object": "~/Lid", "transform": "./Lid/Knob"}],
  "children": [
    {"name": "Lid", "children": [{"name": "Knob", "components": [{"type": "Probe", "label": "knob"}]}]},
    {"name": "Body", "components": [{"type": "AllKinds", "object": "~", "image": null}]}]}})";

TEST_F(SceneFiles, TemplateInstanceTakesItsOverridesAndExtraChildren) {
  addTemplate("templates/test/crate", kCrate);
  // An override key is a path from the root of the instance, with "" for the root itself. Under
  // such a key "components" changes components that the template has, while "addComponents" brings
  // new ones. The second instance has no overrides, to show that the first one's do not leak.
  bootJson(R"({"objects": [
    {"template": "templates/test/crate", "name": "Big", "position": [5, 0, 0], "active": true,
     "override": {
       "":         {"components": {"AllKinds": {"count": 9, "label": "big"}}},
       "Lid/Knob": {"tag": "Drill", "active": false, "components": {"Probe": {"label": "bigknob"}}},
       "Body":     {"addComponents": [{"type": "Probe", "label": "added"}]}},
     "children": [{"name": "Sticker", "components": [{"type": "AllKinds", "object": "/Plain"}]}]},
    {"template": "templates/test/crate"},
    {"name": "Plain"}]})");
  // "name" replaces the name of the template's root, so the paths of this instance start at /Big.
  // The second instance gives no name and is found as /Crate.
  SceneObject& big = at("/Big");
  EXPECT_EQ(big.transform().localPosition(), Vec3(5, 0, 0));
  auto& k = get<AllKinds>("/Big");
  // An override touches the fields it lists and leaves the others: count goes from 1 to 9, while
  // the references set in the template still resolve below.
  EXPECT_EQ(k.count, 9);
  EXPECT_EQ(k.label, "big");
  EXPECT_EQ(k.object.get(), &at("/Big/Lid"));  // "~/" is the instance's own root
  EXPECT_EQ(k.transform.get(), &at("/Big/Lid/Knob").transform());
  SceneObject& knob = at("/Big/Lid/Knob");
  EXPECT_EQ(knob.tag(), "Drill");
  // The override switched Knob off, yet its Probe can still be fetched and holds the overridden
  // label.
  EXPECT_FALSE(knob.activeSelf());
  EXPECT_EQ(knob.getComponent<Probe>()->label, "bigknob");
  EXPECT_EQ(get<Probe>("/Big/Body").label, "added");
  // Body's "~" was written in the template, where the root is called Crate. It has to resolve to
  // the renamed instance, not to an object of that name.
  EXPECT_EQ(get<AllKinds>("/Big/Body").object.get(), &big);
  ASSERT_EQ(big.transform().childCount(), 3);
  // Children given by the scene go behind the template's own: Lid is 0, Body is 1 and Sticker is
  // 2.
  EXPECT_EQ(big.transform().child(2).object().name(), "Sticker");
  // An extra child belongs to the scene, and its absolute path reaches an object that comes later
  // in the file than the instance itself.
  EXPECT_EQ(get<AllKinds>("/Big/Sticker").object.get(), &at("/Plain"));
  // The second instance keeps the template's own values and points into itself.
  auto& plain = get<AllKinds>("/Crate");
  EXPECT_EQ(plain.count, 1);
  EXPECT_EQ(plain.object.get(), &at("/Crate/Lid"));
  EXPECT_EQ(at("/Crate/Lid/Knob").getComponent<Probe>()->label, "knob");
  // The template gives no tag. "Drill" here would mean that the first instance's override had been
  // written into the shared template.
  EXPECT_EQ(at("/Crate/Lid/Knob").tag(), "Untagged");
}

// "^NAME/..." starts at the nearest object of that name up the holder's tree, so a field set
// deep inside an instance reaches the file's own objects without counting levels.
TEST_F(SceneFiles, APathFromANamedHolderIsFoundHoweverDeepTheField) {
  addTemplate("templates/test/crate", kCrate);
  bootJson(R"({"objects": [
    {"name": "Site", "children": [
      {"name": "Shed", "children": [{"name": "Door"}]},
      {"template": "templates/test/crate", "name": "Big", "override": {
         "Body": {"components": {"AllKinds": {"object": "^Site/Shed/Door", "transform": "^Big"}}},
         "":     {"components": {"AllKinds": {"object": "^Site"}}}}}]},
    {"name": "Shed"}]})");
  EXPECT_EQ(get<AllKinds>("/Site/Big/Body").object.get(), &at("/Site/Shed/Door"));
  EXPECT_EQ(get<AllKinds>("/Site/Big/Body").transform.get(), &at("/Site/Big").transform());
  EXPECT_EQ(get<AllKinds>("/Site/Big").object.get(), &at("/Site"));
}

TEST_F(SceneFiles, InstantiatedTemplateResolvesReferencesInsideEachCopy) {
  addTemplate("templates/test/crate", kCrate);
  // The scene holds the template in a field and does not place it. No crate is built at boot, so
  // the journal at the end lists the two instantiated copies and nothing more.
  bootJson(
      R"({"objects": [{"name": "Spawner", "components": [{"type": "AllKinds", "prefab": "templates/test/crate"}]}]})");
  const Template* t = get<AllKinds>("/Spawner").prefab;
  ASSERT_NE(t, nullptr);
  SceneObject* a = instantiate(t, Vec3(1, 0, 0), Quat(1, 0, 0, 0));
  SceneObject* b = instantiate(t, Vec3(2, 0, 0), Quat(1, 0, 0, 0));
  ASSERT_TRUE(a && b);
  // Child 0 of each copy is its Lid. Going through the returned pointers tells the copies apart,
  // so a reference from one copy into the other would fail.
  EXPECT_EQ(a->getComponent<AllKinds>()->object.get(), &a->transform().child(0).object());
  EXPECT_EQ(b->getComponent<AllKinds>()->object.get(), &b->transform().child(0).object());
  EXPECT_EQ(b->transform().position(), Vec3(2, 0, 0));
  // Hooks of the copy ran inside instantiate.
  EXPECT_THAT(Probe::journal(),
              ElementsAre("knob.created", "knob.enabled", "knob.created", "knob.enabled"));
}

TEST_F(SceneFiles, AbsolutePathsOfAFreeStandingTemplateAreLookedUpWhenItIsBuilt) {
  // One path will find its object and the other will not. Neither can be judged when the template
  // is read, because a template of its own has no scene around it.
  addTemplate("templates/test/marker", R"({"root": {"name": "Marker",
    "components": [{"type": "AllKinds", "image": "/HUD/Fill", "object": "/Nowhere"}]}})");
  bootJson(
      R"({"objects": [{"name": "HUD", "children": [{"name": "Fill", "components": [{"type": "Image"}]}]}]})");
  // The scene does not mention this template. It is fetched from the store and built into the
  // world that exists at this moment, where /HUD/Fill is already present.
  SceneObject* m = instantiate(&assets.templ("templates/test/marker"), Vec3(0), Quat(1, 0, 0, 0));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->getComponent<AllKinds>()->image.get(), &get<Image>("/HUD/Fill"));
  // A missing object is milder here than in a scene file: the field stays empty, one line is
  // logged and the copy is still made. The same mistake in a scene is a load error, as the case
  // "reference to nothing" shows.
  EXPECT_FALSE(m->getComponent<AllKinds>()->object);
  EXPECT_TRUE(
      logged("templates/test/marker.json: $.root.components[0].object: no object at path "
             "\"/Nowhere\"; left empty"));
}

// [SECTION] Broken files

struct Broken {
  // Printed through SCOPED_TRACE, so a failure names the case; the cases share one loop and one
  // set of checks.
  const char* what;
  /// Files by name: "inline.json" is the scene read, "build.json" the build order read
  /// instead; others stand in for templates. One '@' marks where the message points.
  std::vector<std::pair<std::string, std::string>> files;
  const char* message;  ///< what follows "FILE:LINE:COL: "
};

const std::vector<Broken>& brokenFiles() {
  static const std::vector<Broken> cases = {
      {"unknown component type",
       {{"inline.json", R"({"objects": [{"name": "A", "components": [{"type": @"Nope"}]}]})"}},
       "$.objects[0].components[0].type: unknown component type \"Nope\""},
      {"unknown field",
       {{"inline.json", R"({"objects": [
          {"name": "A", "components": [{"type": "Probe", @"lable": "x"}]}]})"}},
       "$.objects[0].components[0].lable: unknown field \"lable\" of Probe (fields: label, pings)"},
      {"string for an int field",
       {{"inline.json",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "pings": @"three"}]}]})"}},
       "$.objects[0].components[0].pings: expected an integer, found a string"},
      {"fraction for an int field",
       {{"inline.json",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "pings": @0.5}]}]})"}},
       "$.objects[0].components[0].pings: expected an integer, found a fraction"},
      {"int beyond 32 bits (never wrapped round)",
       {{"inline.json", R"({"objects": [
          {"name": "A", "components": [{"type": "Probe", "pings": @4294967297}]}]})"}},
       "$.objects[0].components[0].pings: expected an integer within the 32-bit range, found "
       "4294967297"},
      {"number beyond the float range",
       {{"inline.json", R"({"objects": [
          {"name": "A", "components": [{"type": "AllKinds", "v3": [1, @-1e300, 2]}]}]})"}},
       "$.objects[0].components[0].v3[1]: expected a number within the float range, found one "
       "beyond it"},
      {"number too big even for a double",
       {{"inline.json", R"({"objects": [{"name": "A", "position": [@1e400, 0, 0]}]})"}},
       "$.objects[0].position[0]: expected a number within the float range, found one beyond it"},
      {"vector of the wrong size",
       {{"inline.json",
         R"({"objects": [{"name": "A", "components": [{"type": "AllKinds", "v3": @[1, 2]}]}]})"}},
       "$.objects[0].components[0].v3: expected [x, y, z], found an array of 2"},
      {"bad colour",
       {{"inline.json",
         R"({"objects": [{"name": "A", "components": [{"type": "AllKinds", "tint": @"#12"}]}]})"}},
       "$.objects[0].components[0].tint: expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, "
       "a]"},
      {"array element of the wrong kind",
       {{"inline.json",
         R"({"objects": [{"name": "A", "components": [{"type": "AllKinds", "counts": [1, @true]}]}]})"}},
       "$.objects[0].components[0].counts[1]: expected an integer, found true or false"},
      {"reference to nothing",
       {{"inline.json", R"({"objects": [
          {"name": "Holder", "components": [{"type": "AllKinds", "image": @"/HUD/Fill"}]},
          {"name": "HUD"}]})"}},
       "$.objects[0].components[0].image: no object at path \"/HUD/Fill\""},
      {"object lacking the component",
       {{"inline.json", R"({"objects": [
          {"name": "Holder", "components": [{"type": "AllKinds", "image": @"./Kid"}], "children": [{"name": "Kid"}]}]})"}},
       "$.objects[0].components[0].image: object at path \"./Kid\" has no Image"},
      {"path climbing above the roots",
       {{"inline.json",
         R"({"objects": [{"name": "A", "components": [{"type": "AllKinds", "object": @"../../X"}]}]})"}},
       "$.objects[0].components[0].object: path \"../../X\" climbs above the top of the tree"},
      {"path without a start",
       {{"inline.json",
         R"({"objects": [{"name": "A", "components": [{"type": "AllKinds", "object": @"Arm"}]}]})"}},
       "$.objects[0].components[0].object: path \"Arm\" must start with /, ./, ../, ~/ or ^NAME"},
      {"named holder that holds nothing",
       {{"inline.json", R"({"objects": [{"name": "A", "children": [
          {"name": "B", "components": [{"type": "AllKinds", "object": @"^C/B"}]}]}, {"name": "C"}]})"}},
       "$.objects[0].children[0].components[0].object: path \"^C/B\": no object named \"C\" "
       "holds the object of this field"},
      {"^ without a name",
       {{"inline.json",
         R"({"objects": [{"name": "A", "components": [{"type": "AllKinds", "object": @"^/A"}]}]})"}},
       "$.objects[0].components[0].object: path \"^/A\" names no object after ^"},
      {"~ outside a template instance",
       {{"inline.json",
         R"({"objects": [{"name": "A", "components": [{"type": "AllKinds", "object": @"~/B"}]}]})"}},
       "$.objects[0].components[0].object: path \"~/B\" starts with ~ outside a template instance"},
      {"missing name",
       {{"inline.json", R"({"objects": [@{"components": []}]})"}},
       "$.objects[0]: missing \"name\""},
      {"undeclared tag",
       {{"inline.json", R"({"objects": [{"name": "A", "tag": @"Bogus"}]})"}},
       "$.objects[0].tag: undeclared tag \"Bogus\" (declare it in build.json)"},
      {"template missing",
       {{"inline.json", R"({"objects": [{"template": @"templates/test/absent"}]})"}},
       "$.objects[0].template: no template \"templates/test/absent\" (no file "
       "templates/test/absent.json)"},
      {"template outside the assets folder",
       {{"inline.json", R"({"objects": [{"template": @"../../etc/passwd"}]})"}},
       "$.objects[0].template: \"../../etc/passwd.json\" is not a file inside the assets folder "
       "(no \"..\", no leading \"/\")"},
      {"template field naming a missing template",
       {{"inline.json",
         R"({"objects": [{"name": "A", "components": [{"type": "AllKinds", "prefab": @"templates/test/absent"}]}]})"}},
       "$.objects[0].components[0].prefab: no template \"templates/test/absent\" (no file "
       "templates/test/absent.json)"},
      {"template cycle through two files",
       {{"inline.json", R"({"objects": [{"template": "templates/test/a"}]})"},
        {"templates/test/a.json",
         R"({"root": {"name": "A", "children": [{"template": "templates/test/b"}]}})"},
        {"templates/test/b.json",
         R"({"root": {"name": "B", "children": [{"template": @"templates/test/a"}]}})"}},
       "$.root.children[0].template: template cycle: templates/test/a -> templates/test/b -> "
       "templates/test/a"},
      {"broken field inside a template",
       {{"inline.json", R"({"objects": [{"template": "templates/test/t"}]})"},
        {"templates/test/t.json", R"({"root": {"name": "T",
           "components": [{"type": "Probe", "pings": @[1]}]}})"}},
       "$.root.components[0].pings: expected an integer, found an array"},
      {"override of an object the template lacks",
       {{"inline.json",
         R"({"objects": [{"template": "templates/test/t", "override": {@"Lid/Nope": {"active": false}}}]})"},
        {"templates/test/t.json", R"({"root": {"name": "T", "children": [{"name": "Lid"}]}})"}},
       "$.objects[0].override[\"Lid/Nope\"]: no object at path \"Lid/Nope\" in template "
       "\"templates/test/t\""},
      {"override of a component the object lacks",
       {{"inline.json",
         R"({"objects": [{"template": "templates/test/t", "override": {"Lid": {"components": {@"Probe": {}}}}}]})"},
        {"templates/test/t.json", R"({"root": {"name": "T", "children": [{"name": "Lid"}]}})"}},
       "$.objects[0].override.Lid.components.Probe: no Probe on \"T/Lid\" of template "
       "\"templates/test/t\" (use addComponents)"},
      {"bad JSON syntax",
       {{"inline.json", "{\"objects\": [\n  {\"name\": \"A\",\n  @}\n]}"}},
       "$.objects[0]: bad JSON: expected a member name in double quotes"},
      {"duplicate key",
       {{"inline.json", R"({"objects": [{"name": "A", @"name": "B"}]})"}},
       "$.objects[0]: bad JSON: member \"name\" appears twice"},
      {"unterminated file",
       {{"inline.json", "{\"objects\": [\n@"}},
       "$.objects[0]: bad JSON: expected a value before the end of file"},
      {"unknown operation in a binding",
       {{"inline.json", R"({"objects": [{"name": "T", "components": [{"type": "Probe"}]},
          {"name": "B", "components": [{"type": "Button", "onClick": [{"target": "/T", "call": @"Probe.Pong"}]}]}]})"}},
       "$.objects[1].components[0].onClick[0].call: Probe has no operation \"Pong\""},
      {"unknown type in a binding",
       {{"inline.json", R"({"objects": [{"name": "B", "components": [{"type": "Button",
          "onPress": [{"target": "/B", "call": @"Nope.Ping"}]}]}]})"}},
       "$.objects[0].components[0].onPress[0].call: unknown component type \"Nope\""},
      {"binding argument missing",
       {{"inline.json", R"({"objects": [{"name": "T", "components": [{"type": "Probe"}]},
          {"name": "B", "components": [{"type": "Button", "onClick": [@{"target": "/T", "call": "Probe.PingWith"}]}]}]})"}},
       "$.objects[1].components[0].onClick[0]: Probe.PingWith takes an integer \"arg\""},
      {"binding argument not taken",
       {{"inline.json", R"({"objects": [{"name": "T", "components": [{"type": "Probe"}]},
          {"name": "B", "components": [{"type": "Button", "onClick": [{"target": "/T", "call": "Probe.Ping", "arg": @1}]}]}]})"}},
       "$.objects[1].components[0].onClick[0].arg: Probe.Ping takes no argument"},
      {"binding argument of the wrong kind",
       {{"inline.json", R"({"objects": [{"name": "T", "components": [{"type": "Probe"}]},
          {"name": "B", "components": [{"type": "Button", "onClick": [{"target": "/T", "call": "Probe.PingWith", "arg": @"5"}]}]}]})"}},
       "$.objects[1].components[0].onClick[0].arg: Probe.PingWith takes an integer \"arg\""},
      {"binding target lacking the type",
       {{"inline.json", R"({"objects": [{"name": "T"},
          {"name": "B", "components": [{"type": "Button", "onClick": [{"target": @"/T", "call": "Probe.Ping"}]}]}]})"}},
       "$.objects[1].components[0].onClick[0].target: object at path \"/T\" has no Probe"},
      {"duplicate build number",
       {{"build.json", R"({"scenes": [{"build": 0, "name": "A", "file": "a.json"},
                                      {"build": @0, "name": "B", "file": "b.json"}]})"}},
       "$.scenes[1].build: build number 0 is already taken by \"A\""},
      {"gap in the build numbers",
       {{"build.json", R"({"scenes": [{"build": 0, "name": "A", "file": "a.json"},
                                      {"build": @2, "name": "B", "file": "b.json"}]})"}},
       "$.scenes[1].build: build numbers must run 0, 1, 2, ... without gaps: 1 is missing"},
  };
  return cases;
}

TEST_F(SceneFiles, EachKindOfBrokenFileYieldsOneMessageAtItsPositionAndLoadsNothing) {
  for (const Broken& c : brokenFiles()) {
    SCOPED_TRACE(c.what);
    // The store is opened anew for each case, as several cases put different text under one name,
    // such as templates/test/t.json. The real build order is read before the case's own files are
    // put in.
    assets.open(QUARRY_SOURCE_DIR "/assets");
    assets.loadBuildOrder();
    // Stays empty until a marked file is met, which the check after the loop relies on.
    std::string expected;
    bool readsBuildOrder = false;
    std::string sceneText;
    for (const auto& [name, text] : c.files) {
      // Takes the '@' out and remembers where it stood. The reader gets the text without it, so
      // the column in the expected message is that of the character that followed the mark.
      const Marked m = unmark(text);
      if (m.marked) expected = m.at(name, c.message);
      // A build order also goes into the store below, because loadBuildOrder reads it from there.
      // The scene text is handed over directly instead.
      if (name == "build.json") readsBuildOrder = true;
      if (name == "inline.json")
        sceneText = m.text;
      else
        assets.setFileText(name, m.text);
    }
    // Without a mark there would be no expected message, and a file that loads without an error
    // would leave "got" empty too. The two would then compare equal and the case would pass
    // without testing anything.
    ASSERT_FALSE(expected.empty()) << "case without a '@' mark";
    std::string got;
    try {
      if (readsBuildOrder)
        assets.loadBuildOrder();
      else
        assets.sceneFromText("inline.json", sceneText);
    } catch (const scene_io::LoadError& e) {
      // If nothing is thrown, "got" stays empty and the comparison fails. An exception of another
      // type is not caught here and fails the test by itself.
      got = e.what();
    }
    // Compares the whole text, with file, line and column, so the position is tested as strictly
    // as the wording.
    EXPECT_EQ(got, expected);
    EXPECT_EQ(world.objectCount(), 0u);
  }
}

TEST_F(SceneFiles, AnErrorInTheLastObjectLeavesTheWorldEmptyAndTheGoodSceneStillLoads) {
  // The first object is sound and the mistake is in the second. A reader that built objects while
  // reading would already have created A.
  const std::string bad = R"({"objects": [{"name": "A", "components": [{"type": "Probe"}]},
                                         {"name": "B", "components": [{"type": "Probe", "pings": "x"}]}]})";
  EXPECT_THAT(loadError(bad), HasSubstr("$.objects[1].components[0].pings: expected an integer"));
  EXPECT_EQ(world.objectCount(), 0u);
  // No hook ran either, so A was not created and then removed again, which the object count alone
  // could not show.
  EXPECT_TRUE(Probe::journal().empty());
  // Loading in the same world afterwards shows that the failed attempt left nothing behind that
  // gets in the way.
  bootJson(R"({"objects": [{"name": "A", "components": [{"type": "Probe", "label": "a"}]}]})");
  EXPECT_EQ(world.objectCount(), 1u);
}

TEST_F(SceneFiles, ASelfNamingTemplateFieldIsNotACycleAndCanBeInstantiated) {
  // A template that places itself as a child would have no end, and the table above has that as an
  // error. A field merely points at the template, so naming itself is allowed.
  addTemplate("templates/test/puff", R"({"root": {"name": "Puff",
    "components": [{"type": "AllKinds", "prefab": "templates/test/puff"}]}})");
  bootJson(R"({"objects": [{"template": "templates/test/puff"}]})");
  const Template* t = get<AllKinds>("/Puff").prefab;
  ASSERT_NE(t, nullptr);
  SceneObject* copy = instantiate(t, Vec3(0), Quat(1, 0, 0, 0));
  ASSERT_NE(copy, nullptr);
  // The copy's field leads back to the same template object, so instantiating once builds one Puff
  // and does not go on to build another from the field.
  EXPECT_EQ(copy->getComponent<AllKinds>()->prefab, t);
}

}  // namespace
}  // namespace quarry::test
