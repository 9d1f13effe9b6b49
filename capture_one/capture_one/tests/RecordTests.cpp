/*
 * Unit tests for the Capture One value types, each checked in three forms: the Apple event
 * descriptor form, a keyed JSON form made through a JSON coder, and a keyed descriptor record
 * through the descriptor coder. Small helpers build expected descriptors (strings, lists, user
 * records), so a test can compare an encoder's output with a hand-made value or feed hand-made
 * input to a decoder. Each test covers an equality rule, the exact keys or positions a form uses,
 * and the inputs that must be rejected, whether by an empty optional or a thrown DecodingError.
 * The CollectionType tests also trace its bit-set arithmetic through fixed raw values.
 */
#include "capture_one/capture_one/CameraAttribute.h"
#include "capture_one/capture_one/CameraSetting.h"
#include "capture_one/capture_one/CameraSettings.h"
#include "capture_one/capture_one/CaptureNaming.h"
#include "capture_one/capture_one/CaptureOneCollection.h"
#include "capture_one/capture_one/CaptureOneValidation.h"
#include "capture_one/capture_one/CollectionType.h"
#include "capture_one/capture_one/CreateFavorites.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using namespace CaptureOne;
using Corvane::AppleEventDescriptor;

// Builds a string descriptor, so expected encodings can be compared with encoder output by value.
AppleEventDescriptor text(const QString& value) {
    return AppleEventDescriptor::string(value);
}

AppleEventDescriptor list(const std::vector<AppleEventDescriptor>& items) {
    return Corvane::listDescriptor(items);
}

// A user record keeps its fields as one flat list of alternating key and value descriptors under
// the userRecordFields keyword; that is the shape the descriptor decoder reads keyed types from.
AppleEventDescriptor userRecord(const std::vector<AppleEventDescriptor>& fields) {
    AppleEventDescriptor record = AppleEventDescriptor::recordDescriptor();
    record.setParamDescriptor(list(fields), Platform::DescriptorCodes::userRecordFields);
    return record;
}

// The keyed form through a real keyed coder: JSON text with sorted keys.
template <typename T>
QByteArray json(const T& value) {
    return TessExtensions::JsonEncoder().encode(value);
}

template <typename T>
T fromJson(const QByteArray& data) {
    // Throws TessExtensions::DecodingError when a key is missing or a value does not decode, as
    // the EXPECT_THROW checks below rely on.
    return TessExtensions::JsonDecoder().decode<T>(data);
}

template <typename T>
T roundTripDescriptor(const T& value) {
    // Encodes and then decodes with the descriptor coders; the result is compared with the input
    // by equality, so any field lost on the way fails the test.
    return Corvane::DescriptorDecoder().decode<T>(Corvane::DescriptorEncoder().encode(value));
}

TEST(CameraAttribute, TextBothWays) {
    // The raw values are display text with capitals and spaces, and they are also the descriptor
    // form.
    const std::vector<std::pair<CameraAttribute, QString>> rows{
        {CameraAttribute::iso, "ISO"},
        {CameraAttribute::shutterSpeed, "Shutter Speed"},
        {CameraAttribute::aperture, "Aperture"},
        {CameraAttribute::exposureCompensation, "Exposure Compensation"}};
    for (const auto& [attribute, raw] : rows) {
        EXPECT_EQ(rawValue(attribute), raw);
        EXPECT_EQ(Corvane::toDescriptor(attribute), text(raw));
        EXPECT_EQ(Corvane::fromDescriptor<CameraAttribute>(text(raw)), attribute);
    }
    // Lookup matches the raw text exactly, so the enumerator names in camel case or lower case
    // find nothing.
    EXPECT_EQ(cameraAttributeFromRawValue("shutterSpeed"), std::nullopt);
    EXPECT_EQ(cameraAttributeFromRawValue("iso"), std::nullopt);
    EXPECT_EQ(Corvane::fromDescriptor<CameraAttribute>(text("aperture")), std::nullopt);
    // A descriptor that is not text does not read as an attribute.
    EXPECT_EQ(Corvane::fromDescriptor<CameraAttribute>(AppleEventDescriptor::int32(1)), std::nullopt);
    EXPECT_EQ(Corvane::descriptorType<CameraAttribute>(), Corvane::DescriptorType::string);
}

TEST(CameraAction, TextAndCoding) {
    for (const auto& [action, raw] :
         std::vector<std::pair<CameraAction, QString>>{{CameraAction::reset, "reset"},
                                                       {CameraAction::increment, "increment"},
                                                       {CameraAction::decrement, "decrement"}}) {
        EXPECT_EQ(Corvane::toDescriptor(action), text(raw));
        EXPECT_EQ(Corvane::fromDescriptor<CameraAction>(text(raw)), action);
        // The keyed form is the raw text written as a JSON string.
        EXPECT_EQ(json(action), "\"" + raw.toUtf8() + "\"");
    }
    // Decoding is case-sensitive: "Reset" is not the raw value "reset".
    EXPECT_THROW(fromJson<CameraAction>("\"Reset\""), TessExtensions::DecodingError);
}

TEST(CameraSetting, EqualityAndKeyedForm) {
    const CameraSetting auto1{CameraAction::reset, "auto"};
    const CameraSetting auto2{CameraAction::reset, "100"};
    // These two settings differ only in defaultValue, which is enough for inequality and, for
    // these two values, a different hash.
    EXPECT_NE(auto1, auto2);
    EXPECT_EQ(auto1, (CameraSetting{CameraAction::reset, "auto"}));
    EXPECT_NE(qHash(auto1), qHash(auto2));
    EXPECT_EQ(json(auto1), R"({"action":"reset","defaultValue":"auto"})");
    // Key order in the input does not matter; the decoder looks each field up by name.
    EXPECT_EQ(fromJson<CameraSetting>(R"({"defaultValue":"8","action":"increment"})"),
              (CameraSetting{CameraAction::increment, "8"}));
    // Both keys are required: a missing defaultValue throws, and so does an action with no
    // matching raw value.
    EXPECT_THROW(fromJson<CameraSetting>(R"({"action":"reset"})"), TessExtensions::DecodingError);
    EXPECT_THROW(fromJson<CameraSetting>(R"({"action":"jump","defaultValue":"8"})"),
                 TessExtensions::DecodingError);
    EXPECT_EQ(roundTripDescriptor(auto1), auto1);
}

TEST(CameraSettings, ReadFromTheHandlersRecordUnderItsKeys) {
    // The record lists its fields in an order unlike the struct's; reading goes by key name, not
    // position.
    const AppleEventDescriptor record =
        userRecord({text("ev"), text("-1/3"), text("isoValue"), text("400"), text("apertureValue"),
                    text("5.6"), text("shutterSpeed"), text("1/250")});
    const CameraSettings settings = Corvane::DescriptorDecoder().decode<CameraSettings>(record);
    // The initializer order is shutter speed, aperture, ISO, then exposure value.
    EXPECT_EQ(settings, (CameraSettings{"1/250", "5.6", "400", "-1/3"}));
    EXPECT_EQ(roundTripDescriptor(settings), settings);
    EXPECT_EQ(json(settings),
              R"({"apertureValue":"5.6","ev":"-1/3","isoValue":"400","shutterSpeed":"1/250"})");
    EXPECT_EQ(fromJson<CameraSettings>(json(settings)), settings);
    // The aperture key must be spelled "apertureValue"; "aperture" fails in both coders, and each
    // throws its own DecodingError type.
    EXPECT_THROW(fromJson<CameraSettings>(R"({"aperture":"5.6","ev":"0","isoValue":"1","shutterSpeed":"1"})"),
                 TessExtensions::DecodingError);
    EXPECT_THROW(Corvane::DescriptorDecoder().decode<CameraSettings>(
                     userRecord({text("shutterSpeed"), text("1"), text("aperture"), text("8"),
                                 text("isoValue"), text("1"), text("ev"), text("0")})),
                 Corvane::DecodingError);
}

TEST(CaptureNaming, ListForm) {
    const CaptureNaming naming{"[Name]_[Counter]", "Look 1"};
    // The list form is positional: capture format first, then capture name.
    EXPECT_EQ(naming.toDescriptor(), list({text("[Name]_[Counter]"), text("Look 1")}));
    // Items after the second are ignored, while fewer than two items, a non-text second item or a
    // non-list descriptor give no value.
    EXPECT_EQ(CaptureNaming::fromDescriptor(list({text("a"), text("b"), text("c")})),
              (CaptureNaming{"a", "b"}));
    EXPECT_EQ(CaptureNaming::fromDescriptor(list({text("a")})), std::nullopt);
    EXPECT_EQ(CaptureNaming::fromDescriptor(list({text("a"), AppleEventDescriptor::listDescriptor()})),
              std::nullopt);
    EXPECT_EQ(CaptureNaming::fromDescriptor(AppleEventDescriptor::nullDescriptor()), std::nullopt);
    EXPECT_EQ(Corvane::descriptorType<CaptureNaming>(), Corvane::DescriptorType::list);
}

TEST(CaptureNaming, KeyedForms) {
    const CaptureNaming naming{"[Name]", "Look"};
    EXPECT_EQ(json(naming), R"({"captureFormat":"[Name]","captureName":"Look"})");
    EXPECT_EQ(fromJson<CaptureNaming>(json(naming)), naming);
    EXPECT_EQ(roundTripDescriptor(naming), naming);
    EXPECT_THROW(fromJson<CaptureNaming>(R"({"captureName":"Look"})"), TessExtensions::DecodingError);

    // Both Request fields are optional; absent ones are left out of the JSON object and the
    // descriptor record alike.
    const CaptureNaming::Request onlyName{std::nullopt, QString("Look")};
    EXPECT_EQ(json(onlyName), R"({"captureName":"Look"})");
    // An empty object decodes to a request with both fields empty.
    EXPECT_EQ(fromJson<CaptureNaming::Request>("{}"), CaptureNaming::Request{});
    EXPECT_EQ(fromJson<CaptureNaming::Request>(json(onlyName)), onlyName);
    const AppleEventDescriptor encoded = Corvane::DescriptorEncoder().encode(onlyName);
    EXPECT_EQ(encoded, userRecord({text("captureName"), text("Look")}));
    EXPECT_EQ(roundTripDescriptor(onlyName), onlyName);
    EXPECT_EQ(CaptureNaming::Request{}, (CaptureNaming::Request{std::nullopt, std::nullopt}));
}

TEST(CreateFavorites, OrderMattersAndKeyedForm) {
    // Equality compares dirNames in order, so the same names in reverse order, or a different
    // setCapture, make the value unequal.
    const CreateFavorites ab{{"a", "b"}, true};
    EXPECT_NE(ab, (CreateFavorites{{"b", "a"}, true}));
    EXPECT_NE(ab, (CreateFavorites{{"a", "b"}, false}));
    EXPECT_EQ(json(ab), R"({"dirNames":["a","b"],"setCapture":true})");
    EXPECT_EQ(fromJson<CreateFavorites>(json(ab)), ab);
    EXPECT_EQ(roundTripDescriptor(ab), ab);
    EXPECT_EQ(Corvane::DescriptorEncoder().encode(ab),
              userRecord({text("dirNames"), list({text("a"), text("b")}), text("setCapture"),
                          AppleEventDescriptor::boolean(true)}));
}

TEST(CaptureOneValidation, RequestAndResult) {
    const CaptureOneValidation::Request request{"Shots", {"Look 1", "Look 2"}, true};
    EXPECT_EQ(fromJson<CaptureOneValidation::Request>(json(request)), request);
    EXPECT_EQ(roundTripDescriptor(request), request);

    CaptureOneValidation::Result first{"Shots", {}};
    first.result["b"] = 2;
    first.result["a"] = 1;
    CaptureOneValidation::Result second{"Shots", {}};
    second.result["a"] = 1;
    second.result["b"] = 2;
    EXPECT_EQ(first, second);
    second.result["b"] = 3;
    EXPECT_NE(first, second);
    EXPECT_EQ(json(first), R"({"comparatorCollection":"Shots","result":{"a":1,"b":2}})");
    EXPECT_EQ(fromJson<CaptureOneValidation::Result>(json(first)), first);
    EXPECT_EQ(roundTripDescriptor(first), first);
    EXPECT_THROW(fromJson<CaptureOneValidation::Result>(R"({"comparatorCollection":"Shots"})"),
                 TessExtensions::DecodingError);
}

TEST(CaptureOneCollection, KeyedForms) {
    EXPECT_EQ(json(CaptureOneCollection{"Shots"}), R"({"collectionName":"Shots"})");
    EXPECT_EQ(fromJson<CaptureOneCollection>(R"({"collectionName":"Shots"})"), CaptureOneCollection{"Shots"});
    EXPECT_THROW(fromJson<CaptureOneCollection>("{}"), TessExtensions::DecodingError);

    // A collection kind encodes as its four-character code.
    EXPECT_EQ(json(CaptureOneCollection::Kind::smartAlbum), "\"CCsm\"");
    // Codes must match exactly: other case, a leading space or a readable name such as "album" all
    // throw.
    for (const char* bad : {"\"ccal\"", "\" CCal\"", "\"album\""}) {
        EXPECT_THROW(fromJson<CaptureOneCollection::Kind>(bad), TessExtensions::DecodingError) << bad;
    }

    CaptureOneCollection::Information information;
    information.collectionName = "Look 1";
    information.kind = CaptureOneCollection::Kind::catalogFolder;
    information.variantCount = 7;
    // With rules and folder unset, neither key is written.
    EXPECT_EQ(json(information), R"({"collectionName":"Look 1","kind":"CCff","variantCount":7})");
    EXPECT_EQ(fromJson<CaptureOneCollection::Information>(json(information)), information);
    // An empty rules string is a value distinct from absent rules and survives the round trip.
    information.rules = "";
    information.folder = QUrl::fromLocalFile(QString::fromUtf8("/Volumes/Shoot/Look 1 é"));
    const auto back = fromJson<CaptureOneCollection::Information>(json(information));
    EXPECT_EQ(back, information);
    // The folder is written as a file URL with spaces and UTF-8 bytes percent-encoded.
    EXPECT_TRUE(json(information).contains(R"("folder":"file:///Volumes/Shoot/Look%201%20%C3%A9")"));
    // variantCount is required; a record with only name and kind throws.
    EXPECT_THROW(fromJson<CaptureOneCollection::Information>(R"({"collectionName":"x","kind":"CCal"})"),
                 TessExtensions::DecodingError);
}

TEST(CaptureOneCollection, InformationFromTheHandlersList) {
    // The handler list is positional: name, kind code, folder, rules, variant count; here a null
    // descriptor and an empty list both read as absent.
    const auto information = CaptureOneCollection::Information::fromDescriptor(
        list({text("Shots"), text("CCal"), AppleEventDescriptor::nullDescriptor(),
              AppleEventDescriptor::listDescriptor(), AppleEventDescriptor::int32(12)}));
    ASSERT_TRUE(information);
    EXPECT_EQ(information->collectionName, "Shots");
    EXPECT_EQ(information->kind, CaptureOneCollection::Kind::album);
    EXPECT_EQ(information->variantCount, 12);
    EXPECT_EQ(information->folder, std::nullopt);
    EXPECT_EQ(information->rules, std::nullopt);
    // The kind must be a code, not a readable name, and a list of four items is rejected.
    EXPECT_FALSE(CaptureOneCollection::Information::fromDescriptor(
        list({text("Shots"), text("album"), text(""), text(""), AppleEventDescriptor::int32(12)})));
    EXPECT_FALSE(CaptureOneCollection::Information::fromDescriptor(
        list({text("Shots"), text("CCal"), text(""), text("")})));
    // Converting back to a descriptor yields the null descriptor.
    EXPECT_EQ(information->toDescriptor(), AppleEventDescriptor::nullDescriptor());

    CaptureOneCollection::Information withEmptyRules = *information;
    withEmptyRules.rules = "";
    EXPECT_NE(withEmptyRules, *information);
}

TEST(CaptureOneCollection, UniquedKeepsEachElementOnce) {
    QList<QString> unique = uniqued(QList<QString>{"b", "a", "b", "c", "a"});
    // Sorting first means the test checks which elements remain and how many, not the order
    // uniqued returns them in.
    std::sort(unique.begin(), unique.end());
    EXPECT_EQ(unique, (QList<QString>{"a", "b", "c"}));
}

TEST(CollectionType, DescriptionIs21CharactersAndBitString) {
    // List item k (counting from 1) maps to bit k-1, so true, false, true, false, false gives 1 +
    // 4 = 5.
    const auto type =
        CollectionType::fromDescriptor(Corvane::toDescriptor(QList<bool>{true, false, true, false, false}));
    ASSERT_TRUE(type);
    EXPECT_EQ(type->rawValue, 5);
    // The bit string runs from the most significant set bit down with no leading zeros; zero gives
    // "0" and 16 gives "10000".
    EXPECT_EQ(type->bitString(), "101");
    const QString description = type->description();
    const QList<uint> scalars = description.toUcs4();
    // 21 scalars are the 16-character prefix plus 5; the five trailing scalars lie above U+FFFF
    // and take two UTF-16 units each, so the length is 16 + 10 = 26.
    ASSERT_EQ(scalars.size(), 21);
    EXPECT_EQ(description.size(), 26);
    EXPECT_TRUE(description.startsWith("Collection Type "));
    // The five trailing scalars are compared with fixed values; raw values 31 and 0 change some of
    // them.
    EXPECT_EQ(scalars.mid(16), (QList<uint>{0x10031F, 0x10011C, 0x1008CC, 0x100211, 0x1002B4}));
    EXPECT_EQ(CollectionType(31).description().toUcs4().mid(16),
              (QList<uint>{0x10031F, 0x10011D, 0x1008CC, 0x100212, 0x1002B5}));
    EXPECT_EQ(CollectionType().description().toUcs4().mid(16),
              (QList<uint>{0x10031E, 0x10011C, 0x1008CB, 0x100211, 0x1002B4}));
    EXPECT_EQ(CollectionType().bitString(), "0");
    EXPECT_EQ(CollectionType(16).bitString(), "10000");
}

TEST(CollectionType, ListForm) {
    // The list form always has five Booleans, one per flag, with flag1 first.
    EXPECT_EQ(CollectionType(31).toDescriptor(), Corvane::toDescriptor(QList<bool>(5, true)));
    EXPECT_EQ(CollectionType(2).toDescriptor(),
              Corvane::toDescriptor(QList<bool>{false, true, false, false, false}));
    EXPECT_EQ(CollectionType::fromDescriptor(
                  Corvane::toDescriptor(QList<bool>{false, false, false, false, true, true})),
              CollectionType::flag5);
    EXPECT_FALSE(CollectionType::fromDescriptor(Corvane::toDescriptor(QList<bool>{true, true, true, true})));
    // The type reported is int32, although toDescriptor writes a list.
    EXPECT_EQ(CollectionType::descriptorType(), Corvane::DescriptorType::int32);
}

TEST(CollectionType, SetOperations) {
    // flag1 is 1 and flag3 is 4, so a is 5; b is 4 + 8 = 12.
    const CollectionType a{CollectionType::flag1, CollectionType::flag3};
    const CollectionType b{CollectionType::flag3, CollectionType::flag4};
    EXPECT_EQ(a.rawValue, 5);
    // Union 5 | 12 = 13, intersection 5 & 12 = 4 (flag3), symmetric difference 5 ^ 12 = 9, and
    // subtracting leaves 5 & ~12 = 1 (flag1).
    EXPECT_EQ(a.unionWith(b).rawValue, 13);
    EXPECT_EQ(a.intersection(b), CollectionType::flag3);
    EXPECT_EQ(a.symmetricDifference(b).rawValue, 9);
    EXPECT_EQ(a.subtracting(b), CollectionType::flag1);
    EXPECT_TRUE(a.contains(CollectionType::flag1));
    EXPECT_FALSE(a.contains(CollectionType::flag2));
    EXPECT_TRUE(CollectionType::flag1.isSubset(a));
    EXPECT_TRUE(a.isSuperset(CollectionType::flag3));
    EXPECT_TRUE(a.isDisjoint(CollectionType{CollectionType::flag2, CollectionType::flag5}));
    EXPECT_FALSE(a.isDisjoint(b));
    EXPECT_TRUE(CollectionType().isEmpty());

    CollectionType c;
    // insert returns whether the flag was new, paired with the member; a second insert of flag2
    // reports false.
    EXPECT_EQ(c.insert(CollectionType::flag2), (std::pair{true, CollectionType::flag2}));
    EXPECT_EQ(c.insert(CollectionType::flag2), (std::pair{false, CollectionType::flag2}));
    // update returns the flag that was already present, or nullopt when it had to be added; after
    // adding flag4 the raw value is 2 + 8 = 10.
    EXPECT_EQ(c.update(CollectionType::flag2), CollectionType::flag2);
    EXPECT_EQ(c.update(CollectionType::flag4), std::nullopt);
    EXPECT_EQ(c.rawValue, 10);
    // remove returns the removed flag, and nullopt once it is gone.
    EXPECT_EQ(c.remove(CollectionType::flag2), CollectionType::flag2);
    EXPECT_EQ(c.remove(CollectionType::flag2), std::nullopt);
    EXPECT_EQ(c, CollectionType::flag4);
    // 8 | 5 = 13; then removing flag1 gives 12, and toggling flag5 gives 12 ^ 16 = 28.
    c.formUnion(a);
    EXPECT_EQ(c.rawValue, 13);
    c.subtract(CollectionType::flag1);
    c.formSymmetricDifference(CollectionType::flag5);
    EXPECT_EQ(c.rawValue, 28);
    // 28 & 12 = 12, which is b.
    c.formIntersection(b);
    EXPECT_EQ(c, b);
}

} // namespace
