// Grid files: locations, the streaming JSON writer and the SAX reader with
// its validation.
//
// The reader is an event handler over nlohmann's SAX parser: it fills the grid
// as the numbers arrive (no document tree of tens of MB) and reads each float
// from its own text, so a float written in its shortest round-trip form reads
// back to the same 32-bit value.
#include "fire/grid_files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/data_file.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace tev {

namespace fs = std::filesystem;

// ---- locations -----------------------------------------------------------------

std::string TevDefaultGridInfoJsonFileInfo::MakeSafeFileName(std::string_view name) {
    // Makes one path component of any name. Separators and control characters become underscores
    // first, then each pair of dots does: "a/../b" turns into "a_.._b" and then into "a___b".
    std::string out;
    out.reserve(name.size());
    for (char ch : name) {
        // Where char is signed, the bytes of non-ASCII UTF-8 text are negative and would count as
        // control characters without this cast.
        const auto u = static_cast<unsigned char>(ch);
        out.push_back(ch == '/' || ch == '\\' || u < 0x20 || u == 0x7F ? '_' : ch);
    }
    // Searches from the start after each replacement, since a new pair may remain. Every round
    // shortens the text by one character, so the loop ends: "..." becomes "_.".
    for (std::size_t at = out.find(".."); at != std::string::npos; at = out.find("..")) out.replace(at, 2, "_");
    // An empty name or a single dot would stand for the folder itself.
    if (out.empty() || out == ".") out = "_";
    return out;
}

TevDefaultGridInfoJsonFileInfo::TevDefaultGridInfoJsonFileInfo(std::string_view name)
    : fileName(MakeSafeFileName(name)) {}

std::string TevDefaultGridInfoJsonFileInfo::GetFullDirectoryPath() const {
    return eng::Application::persistentDataPath() + "/" + RootDirectoryName() + "/" + DirectoryName();
}

std::string TevDefaultGridInfoJsonFileInfo::GetFullPath() const {
    return GetFullDirectoryPath() + "/" + FileName() + FileNameExtension();
}

std::string TevPersistentGridInfoJsonFileInfo::GetFullDirectoryPath() const {
    return eng::Application::persistentDataPath() + "/" + RootDirectoryName() + "/" + DirectoryName();
}

std::string TevResourcesGridInfoJsonFileInfo::GetFullDirectoryPath() const {
    return RootDirectoryName() + "/" + DirectoryName();
}

// Unlike the default form this adds no extension, and its folder does not lie below the persistent
// data path.
std::string TevResourcesGridInfoJsonFileInfo::GetFullPath() const { return GetFullDirectoryPath() + "/" + FileName(); }

// ---- writing -------------------------------------------------------------------

namespace {

// Appends JSON text to a buffer and hands it to a stream every megabyte.
class JsonOut {
public:
    // With a null sink the whole text stays in the buffer, which is what ToJson needs. The extra
    // 4096 bytes leave room for what is appended between reaching the limit and the next Spill.
    explicit JsonOut(std::ostream* sink) : sink_(sink) { buf_.reserve(kChunk + 4096); }

    void Raw(std::string_view text) {
        buf_.append(text);
        Spill();
    }
    void Char(char c) { buf_.push_back(c); }
    // The name is written without escaping, so it must not contain quotes, backslashes or control
    // characters. `first` leaves out the comma after the opening brace.
    void Key(const char* name, bool first = false) {
        if (!first) buf_.push_back(',');
        buf_.push_back('"');
        buf_.append(name);
        buf_.append("\":");
    }
    void Bool(bool v) { buf_.append(v ? "true" : "false"); }
    void Int(long long v) {
        // A 64-bit integer takes at most 20 characters with its sign, so to_chars cannot run out
        // of room.
        char tmp[24];
        auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
        buf_.append(tmp, r.ptr);
    }
    // Shortest round-trip text; a whole value gets ".0"; not finite: null.
    void Float(float v) {
        // JSON has no number for infinity or NaN. The reader takes null for a whole member, but
        // reports it as an error for an entry of a number array.
        if (!std::isfinite(v)) {
            buf_.append("null");
            return;
        }
        char tmp[32];
        auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
        const std::string_view text(tmp, static_cast<std::size_t>(r.ptr - tmp));
        buf_.append(text);
        // 3 is written as 3.0, while 0.5 and 1e+20 stay as they are. With the mark the number
        // reaches GridSax through number_float and is read from its text, so even -0.0 keeps its
        // sign.
        if (text.find_first_of(".eE") == std::string_view::npos) buf_.append(".0");
    }
    void Vector(const Vector3& v) {
        buf_.append("{\"x\":");
        Float(v.x);
        buf_.append(",\"y\":");
        Float(v.y);
        buf_.append(",\"z\":");
        Float(v.z);
        buf_.push_back('}');
    }
    // An empty array is written [] (readers take null for it as well).
    template <class T, class F>
    void Array(const std::vector<T>& items, F each) {
        buf_.push_back('[');
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i) buf_.push_back(',');
            each(items[i]);
            Spill();
        }
        buf_.push_back(']');
    }
    // Does nothing below the limit or without a sink. The stream's state is not looked at here;
    // Write tests it once at the end.
    void Spill() {
        if (sink_ && buf_.size() >= kChunk) {
            sink_->write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
            buf_.clear();
        }
    }
    // Writes the rest that never reached the limit; without this call the end of the document
    // would be missing from the file. Without a sink the text stays for text().
    void Finish() {
        if (sink_) {
            sink_->write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
            buf_.clear();
        }
    }
    std::string& text() { return buf_; }

private:
    static constexpr std::size_t kChunk = 1 << 20;
    // Not owned; it must outlive this object, and null means that the text is only collected.
    std::ostream* sink_;
    std::string buf_;
};

// The member names must stay the same as those in kMembers, by which GridSax finds them again. It
// takes no lock itself: both callers hold the grid's CellLock around it.
void WriteGrid(const TevGridInfo& g, JsonOut& out) {
    // Flags are stored as bytes but written as true and false, because the reader accepts nothing
    // else in these arrays.
    auto bools = [&](const std::vector<std::uint8_t>& v) { out.Array(v, [&](std::uint8_t b) { out.Bool(b != 0); }); };
    auto floats = [&](const std::vector<float>& v) { out.Array(v, [&](float f) { out.Float(f); }); };
    auto ints = [&](const std::vector<int>& v) { out.Array(v, [&](int i) { out.Int(i); }); };
    out.Char('{');
    out.Key("IsFireStarted", true);
    out.Bool(g.IsFireStarted());
    out.Key("Flammable");
    bools(g.Flammable());
    out.Key("BorderEmit");
    bools(g.BorderEmit());
    out.Key("FireSpreaded");
    bools(g.FireSpreaded());
    out.Key("Resolution");
    out.Float(g.Resolution());
    out.Key("HitPoint");
    floats(g.HitPoint());
    out.Key("LifeTime");
    floats(g.LifeTime());
    out.Key("MeshBurnAmount");
    floats(g.MeshBurnAmount());
    out.Key("Smoke");
    floats(g.Smoke());
    out.Key("MeshToNodeMapping");
    out.Char('{');
    bool first = true;
    // JSON keys are strings, so the mesh index goes between quotes: {"0":[5,6],"2":[9]}. The
    // reader turns the key back into an integer.
    for (const auto& e : g.MeshToNodeMapping()) {
        if (!first) out.Char(',');
        first = false;
        out.Char('"');
        out.Int(e.key);
        out.Raw("\":");
        out.Char('[');
        for (std::size_t i = 0; i < e.cells.size(); ++i) {
            if (i) out.Char(',');
            out.Int(e.cells[i]);
        }
        out.Char(']');
        // The inner loop does not spill, so the buffer is handed on between meshes and can grow
        // past the limit by one mesh's list.
        out.Spill();
    }
    out.Char('}');
    out.Key("FlammableIndexes");
    ints(g.FlammableIndexes());
    out.Key("FlammableIndexesHashSet");
    ints(g.FlammableIndexesHashSet().Items());
    out.Key("XLength");
    out.Int(g.XLength());
    out.Key("YLength");
    out.Int(g.YLength());
    out.Key("ZLength");
    out.Int(g.ZLength());
    out.Key("BorderIndexes");
    ints(g.BorderIndexes());
    out.Key("CellSize");
    out.Vector(g.CellSize());
    out.Key("Maxs");
    out.Vector(g.Maxs());
    out.Key("MaxsMinsDif");
    out.Vector(g.MaxsMinsDif());
    out.Key("Mins");
    out.Vector(g.Mins());
    out.Key("PivotPoint");
    out.Vector(g.PivotPoint());
    out.Key("Positions");
    out.Array(g.Positions(), [&](const Vector3& v) { out.Vector(v); });
    out.Key("ReferencePoint");
    out.Vector(g.ReferencePoint());
    out.Char('}');
}

}  // namespace

std::string TevGridInfoJsonWriter::ToJson(const TevGridInfo& grid) {
    // Held for the whole text, so that all arrays come from the same moment. The mutex is
    // recursive, so a thread that already holds it may call this.
    std::lock_guard<std::recursive_mutex> lock(grid.CellLock());
    JsonOut out(nullptr);
    WriteGrid(grid, out);
    // Moves the buffer out of the local writer instead of copying a text that can be very large.
    return std::move(out.text());
}

std::string TevGridInfoJsonWriter::TargetPath() const {
    if (!fileInfo) throw InvalidDataException(" cannot be 'null'");
    // Resources are read-only: what would go there is kept with the
    // persistent data instead, where a reader can find it again.
    if (dynamic_cast<const TevResourcesGridInfoJsonFileInfo*>(fileInfo.get()))
        return TevPersistentGridInfoJsonFileInfo(fileInfo->FileName()).GetFullPath();
    return fileInfo->GetFullPath();
}

// Writes a temporary file next to the target and then renames it over the target, so a failure on
// the way leaves the earlier grid file as it was. Being in the same folder, the two names normally
// share a file system, which a rename needs.
void TevGridInfoJsonWriter::Write(const TevGridInfo& gridInfo) {
    const fs::path path = TargetPath();
    std::error_code ec;
    // A folder that exists already is no error here. The error code form is used so that the
    // exception can name the grid file.
    fs::create_directories(path.parent_path(), ec);
    if (ec) throw std::runtime_error("Cannot create the folder of grid file " + path.string() + ": " + ec.message());
    fs::path temp = path;
    temp += ".tmp";
    {
        // The surrounding block closes the stream before the rename, which some platforms refuse
        // for an open file.
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (!file) throw std::runtime_error("Cannot write grid file " + temp.string());
        JsonOut out(&file);
        {
            // Covers the serialising, including the megabyte writes that happen during it, but not
            // the final flush.
            std::lock_guard<std::recursive_mutex> lock(gridInfo.CellLock());
            WriteGrid(gridInfo, out);
        }
        out.Finish();
        file.flush();
        // A stream keeps its error state, so this one test also catches writes that failed earlier
        // in Spill. The file is closed before it is removed.
        if (!file) {
            file.close();
            fs::remove(temp, ec);
            throw std::runtime_error("Cannot write grid file " + temp.string() + " (disk full?)");
        }
    }
    fs::rename(temp, path, ec);
    if (ec) {
        // The rename's reason, taken before the clean-up reuses the error code.
        const std::string why = ec.message();
        fs::remove(temp, ec);
        throw std::runtime_error("Cannot replace grid file " + path.string() + ": " + why);
    }
}

// ---- reading -------------------------------------------------------------------

namespace {

// The JSON shape a member's value must have. GridSax compares each event with the shape of the
// current member.
enum class Kind { Bool, Float, Int, BoolArray, FloatArray, IntArray, Vector, VectorArray, Mapping };

// The values are indexes into kMembers and exact_, so the order here and the order of the rows in
// kMembers must match; a new member goes into both at the same place. kUnknown is one past the
// last row and must never be used as an index.
enum Member {
    kIsFireStarted,
    kFlammable,
    kBorderEmit,
    kFireSpreaded,
    kResolution,
    kHitPoint,
    kLifeTime,
    kMeshBurnAmount,
    kSmoke,
    kMeshToNodeMapping,
    kFlammableIndexes,
    kFlammableIndexesHashSet,
    kXLength,
    kYLength,
    kZLength,
    kBorderIndexes,
    kCellSize,
    kMaxs,
    kMaxsMinsDif,
    kMins,
    kPivotPoint,
    kPositions,
    kReferencePoint,
    kMemberCount,
    kUnknown = kMemberCount
};

struct MemberInfo {
    const char* name;
    Kind kind;
};

// A missing row would still compile and leave a last entry with a null name, which Lookup would
// then compare against.
constexpr std::array<MemberInfo, kMemberCount> kMembers{{
    {"IsFireStarted", Kind::Bool},
    {"Flammable", Kind::BoolArray},
    {"BorderEmit", Kind::BoolArray},
    {"FireSpreaded", Kind::BoolArray},
    {"Resolution", Kind::Float},
    {"HitPoint", Kind::FloatArray},
    {"LifeTime", Kind::FloatArray},
    {"MeshBurnAmount", Kind::FloatArray},
    {"Smoke", Kind::FloatArray},
    {"MeshToNodeMapping", Kind::Mapping},
    {"FlammableIndexes", Kind::IntArray},
    {"FlammableIndexesHashSet", Kind::IntArray},
    {"XLength", Kind::Int},
    {"YLength", Kind::Int},
    {"ZLength", Kind::Int},
    {"BorderIndexes", Kind::IntArray},
    {"CellSize", Kind::Vector},
    {"Maxs", Kind::Vector},
    {"MaxsMinsDif", Kind::Vector},
    {"Mins", Kind::Vector},
    {"PivotPoint", Kind::Vector},
    {"Positions", Kind::VectorArray},
    {"ReferencePoint", Kind::Vector},
}};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // tolower is only defined for unsigned char values and EOF, hence the casts; a negative char
    // from a non-ASCII key would break that rule.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

using Json = nlohmann::json;

// Fills a grid from SAX events. Depth 1 is the grid object; a member's array
// or object opens depth 2; vector objects inside "Positions" and the lists of
// "MeshToNodeMapping" open depth 3.
class GridSax : public nlohmann::json_sax<Json> {
public:
    // Keeps a reference, so the grid must outlive the handler. Members are stored as they arrive,
    // so a text refused halfway leaves the grid partly filled; Read then throws and drops it.
    explicit GridSax(TevGridInfo& grid) : g_(grid) {}

    // Set when the whole text is the word null. Read then returns a null pointer.
    bool isNull = false;
    // The first reason for a refusal. Handlers return false to make the parser stop.
    std::string error;
    // "FlammableIndexesHashSet", made into the set once its indexes are known
    // to be in range (a set's bitmap spans its largest index).
    std::vector<int> hashSetItems;

    bool null() override {
        if (skip_) return true;
        if (depth_ == 0) return isNull = true;
        if (depth_ == 1) return true;  // a null member: as a new record has it
        // A vector member other than x, y and z may hold any value and is ignored. The other
        // handlers make the same exception.
        if (InVector() && axis_ < 0) return true;
        return Fail("null where a value is needed");
    }
    bool boolean(bool v) override {
        if (skip_) return true;
        if (depth_ == 0) return Fail("the text is not a grid object");
        if (depth_ == 1) {
            if (member_ == kUnknown) return true;
            if (kMembers[member_].kind != Kind::Bool) return WrongKind();
            // IsFireStarted is the one member of Kind::Bool, so there is nothing to choose
            // between.
            g_.SetIsFireStarted(v);
            return true;
        }
        if (depth_ == 2 && Current() == Kind::BoolArray) {
            bools_.push_back(v ? 1 : 0);
            return true;
        }
        if (InVector() && axis_ < 0) return true;
        return WrongKind();
    }
    bool number_integer(number_integer_t v) override {
        // Passes the number on in two forms. Float members take the float; integer members need
        // the exact value, since a float would turn 16777217 into 16777216.
        return skip_ || Number(static_cast<float>(v), true, static_cast<long double>(v));
    }
    bool number_unsigned(number_unsigned_t v) override {
        return skip_ || Number(static_cast<float>(v), true, static_cast<long double>(v));
    }
    bool number_float(number_float_t, const string_t& text) override {
        if (skip_) return true;
        // The parser's own double is left unused: rounding the text to double and then to float
        // can end one step away from rounding it to float directly.
        float f = 0.0f;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), f);
        // Refuses a value beyond the float range, such as 1e40, as well as text that was not read
        // to its end.
        if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(f))
            return Fail("the number " + text + " is not a 32-bit float");
        return Number(f, false, 0);
    }
    bool string(string_t&) override {
        if (skip_) return true;
        if (depth_ == 0) return Fail("the text is not a grid object");
        if (depth_ == 1 && member_ == kUnknown) return true;
        if (InVector() && axis_ < 0) return true;
        return WrongKind();
    }
    bool binary(binary_t&) override { return Fail("binary data"); }

    bool start_object(std::size_t) override {
        // skip_ counts the open containers inside an ignored value. For an unknown member holding
        // {"a":[1]} it goes 1, 2, 1, 0, and other events are dropped until it is 0 again. The
        // comma expressions change the state and return true, so parsing goes on.
        if (skip_) return ++skip_, true;
        if (depth_ == 0) return depth_ = 1, true;
        if (depth_ == 1) {
            if (member_ == kUnknown) return skip_ = 1, true;
            if (Current() == Kind::Vector) return depth_ = 2, StartVector();
            if (Current() == Kind::Mapping) {
                // If the member occurs twice, the later one replaces the earlier instead of adding
                // to it.
                g_.MeshToNodeMapping().Clear();
                return depth_ = 2, true;
            }
            return WrongKind();
        }
        if (depth_ == 2 && Current() == Kind::VectorArray) return depth_ = 3, StartVector();
        if (InVector() && axis_ < 0) return skip_ = 1, true;
        return WrongKind();
    }
    bool key(string_t& k) override {
        if (skip_) return true;
        if (depth_ == 1) {
            // Stays in force until the next key at depth 1, so the handlers for nested values can
            // ask for its kind.
            member_ = Lookup(k);
            return true;
        }
        if (InVector()) {
            // Reset first, so that an unknown name does not write to the axis before it.
            axis_ = -1;
            static constexpr std::string_view kAxes[3] = {"x", "y", "z"};
            for (int a = 0; a < 3; ++a)
                if (EqualsIgnoringCase(k, kAxes[a])) axis_ = a;
            return true;
        }
        if (depth_ == 2 && Current() == Kind::Mapping) {
            int key = 0;
            // The key must be a number to its last character: "3x", "+3" and " 3" are refused. A
            // negative index passes here and is refused in Validate.
            const auto r = std::from_chars(k.data(), k.data() + k.size(), key);
            if (k.empty() || r.ec != std::errc() || r.ptr != k.data() + k.size())
                return Fail("MeshToNodeMapping has the mesh index \"" + k + "\", not an integer");
            // Points into the grid's own mapping, where the numbers of the following array are
            // added directly. Clearing it lets a repeated mesh index replace its earlier list.
            list_ = &g_.MeshToNodeMapping().GetOrAdd(key);
            list_->clear();
            return true;
        }
        return Fail("unexpected member \"" + k + "\"");
    }
    bool end_object() override {
        if (skip_) return --skip_, true;
        if (InVector()) {
            // Must be decided before depth_ goes down: at 2 the vector is a member of the grid, at
            // 3 an entry of "Positions".
            if (depth_ == 2) StoreVector(member_, vector_);
            else positions_.push_back(vector_);
            inVector_ = false;
        }
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override {
        if (skip_) return ++skip_, true;
        if (depth_ == 0) return Fail("the text is not a grid object");
        if (depth_ == 1) {
            if (member_ == kUnknown) return skip_ = 1, true;
            const Kind k = Current();
            if (k != Kind::BoolArray && k != Kind::FloatArray && k != Kind::IntArray && k != Kind::VectorArray)
                return WrongKind();
            // Starts each array empty, whichever of the four lists its kind fills.
            bools_.clear();
            floats_.clear();
            ints_.clear();
            positions_.clear();
            return depth_ = 2, true;
        }
        // The list of one mesh: the key just read has set list_, and Number adds to it.
        if (depth_ == 2 && Current() == Kind::Mapping && list_) return depth_ = 3, true;
        if (InVector() && axis_ < 0) return skip_ = 1, true;
        return WrongKind();
    }
    bool end_array() override {
        if (skip_) return --skip_, true;
        // An array that ends at depth 3 is a mesh's cell list, whose numbers are in the grid
        // already. Only arrays at depth 2 were collected aside and need storing.
        if (depth_ == 2) StoreArray(member_);
        --depth_;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        if (error.empty()) error = "not valid JSON at byte " + std::to_string(position);
        return false;
    }

private:
    // Must not be called while member_ is kUnknown, which lies past the end of kMembers. Below
    // depth 1 this holds, because the value of an unknown member is skipped whole.
    Kind Current() const { return kMembers[member_].kind; }
    bool InVector() const { return inVector_; }
    // Starts from a default vector, so a coordinate the text leaves out keeps its default and does
    // not take over the value of the vector before.
    bool StartVector() {
        inVector_ = true;
        vector_ = Vector3();
        axis_ = -1;
        return true;
    }
    // Keeps the first reason and returns false, so a handler can report and stop in one statement.
    bool Fail(const std::string& what) {
        if (error.empty()) error = what;
        return false;
    }
    bool WrongKind() {
        return Fail(std::string("\"") + (member_ == kUnknown ? "?" : kMembers[member_].name) +
                    "\" holds a value of the wrong kind");
    }

    // The exact spelling wins over one that differs in case, in whichever order they come. After
    // "Mins" a later "mins" is ignored, while a "mins" that comes first is stored and then
    // overwritten by "Mins".
    Member Lookup(const std::string& k) {
        for (int m = 0; m < kMemberCount; ++m)
            if (k == kMembers[m].name) {
                exact_[m] = true;
                return static_cast<Member>(m);
            }
        for (int m = 0; m < kMemberCount; ++m)
            if (EqualsIgnoringCase(k, kMembers[m].name)) return exact_[m] ? kUnknown : static_cast<Member>(m);
        return kUnknown;
    }

    // A number arrived (`whole`: written as an integer, with its value `exact`).
    bool Number(float f, bool whole, long double exact) {
        if (depth_ == 0) return Fail("the text is not a grid object");
        // Refuses any number written with a point or exponent, so 3.0 is not accepted for XLength
        // although its value is whole. The range is tested on `exact` before the cast.
        auto asInt = [&](int& out) {
            if (!whole || exact < std::numeric_limits<int>::min() || exact > std::numeric_limits<int>::max())
                return Fail(std::string("\"") + kMembers[member_].name +
                            "\" holds a number that is not a 32-bit integer");
            out = static_cast<int>(exact);
            return true;
        };
        if (depth_ == 1) {
            if (member_ == kUnknown) return true;
            switch (Current()) {
                // "Resolution" is the one member of Kind::Float. A whole number is accepted for it
                // too.
                case Kind::Float: g_.SetResolution(f); return true;
                case Kind::Int: {
                    int v = 0;
                    if (!asInt(v)) return false;
                    if (member_ == kXLength) g_.SetXLength(v);
                    if (member_ == kYLength) g_.SetYLength(v);
                    if (member_ == kZLength) g_.SetZLength(v);
                    return true;
                }
                default: return WrongKind();
            }
        }
        if (InVector()) {
            // Without a known axis the number is dropped and parsing goes on.
            if (axis_ >= 0) vector_[axis_] = f;
            return true;
        }
        if (depth_ == 2 && Current() == Kind::FloatArray) {
            floats_.push_back(f);
            return true;
        }
        if (depth_ == 2 && Current() == Kind::IntArray) {
            int v = 0;
            if (!asInt(v)) return false;
            ints_.push_back(v);
            return true;
        }
        if (depth_ == 3 && Current() == Kind::Mapping && list_) {
            int v = 0;
            if (!asInt(v)) return false;
            list_->push_back(v);
            return true;
        }
        return WrongKind();
    }

    void StoreVector(Member m, const Vector3& v) {
        switch (m) {
            case kCellSize: g_.SetCellSize(v); break;
            case kMaxs: g_.SetMaxs(v); break;
            case kMaxsMinsDif: g_.SetMaxsMinsDif(v); break;
            case kMins: g_.SetMins(v); break;
            case kPivotPoint: g_.SetPivotPoint(v); break;
            case kReferencePoint: g_.SetReferencePoint(v); break;
            default: break;
        }
    }

    void StoreArray(Member m) {
        switch (m) {
            case kFlammable: g_.SetFlammable(std::move(bools_)); break;
            case kBorderEmit: g_.SetBorderEmit(std::move(bools_)); break;
            case kFireSpreaded: g_.SetFireSpreaded(std::move(bools_)); break;
            case kHitPoint: g_.SetHitPoint(std::move(floats_)); break;
            case kLifeTime: g_.SetLifeTime(std::move(floats_)); break;
            case kMeshBurnAmount: g_.SetMeshBurnAmount(std::move(floats_)); break;
            case kSmoke: g_.SetSmoke(std::move(floats_)); break;
            case kFlammableIndexes: g_.SetFlammableIndexes(std::move(ints_)); break;
            case kFlammableIndexesHashSet: hashSetItems = std::move(ints_); break;
            case kBorderIndexes: g_.SetBorderIndexes(std::move(ints_)); break;
            case kPositions: g_.SetPositions(std::move(positions_)); break;
            default: break;
        }
        // A vector that was moved from has unspecified contents, so all four are emptied before
        // the next member uses them.
        bools_ = {};
        floats_ = {};
        ints_ = {};
        positions_ = {};
    }

    TevGridInfo& g_;
    // How many containers that are being read, not skipped, are open; 0 is outside the grid
    // object.
    int depth_ = 0;
    int skip_ = 0;
    Member member_ = kUnknown;
    std::array<bool, kMemberCount> exact_{};
    bool inVector_ = false;
    // Axis of the coordinate being read, 0 to 2, or -1 for none.
    int axis_ = -1;
    Vector3 vector_;
    // Not owned: it points into the grid's mapping and is null until the first mesh index has been
    // read.
    std::vector<int>* list_ = nullptr;
    std::vector<std::uint8_t> bools_;
    std::vector<float> floats_;
    std::vector<int> ints_;
    std::vector<Vector3> positions_;
};

}  // namespace

// Throws at the first rule that is broken. The lengths are tested first because the cell count
// made from them is what the later array sizes and indexes are measured against.
void TevGridInfoJsonReader::Validate(const TevGridInfo& g) {
    auto fail = [](const std::string& what) { throw InvalidDataException(what); };
    if (g.XLength() <= 0 || g.YLength() <= 0 || g.ZLength() <= 0)
        fail("the lengths " + std::to_string(g.XLength()) + " x " + std::to_string(g.YLength()) + " x " +
             std::to_string(g.ZLength()) + " are not all positive");
    // Positive ints: the product of three fits 64 bits.
    const std::uint64_t n = static_cast<std::uint64_t>(g.XLength()) * static_cast<std::uint64_t>(g.YLength()) *
                            static_cast<std::uint64_t>(g.ZLength());
    if (n > TevMaxGridCellCount)
        fail("the lengths make " + std::to_string(n) + " cells, more than " + std::to_string(TevMaxGridCellCount));
    auto cells = [&](const char* name, std::size_t size) {
        // These arrays hold one entry per cell and are looked up by the same flat index, so a
        // shorter one would be read past its end.
        if (size != n)
            fail(std::string("\"") + name + "\" has " + std::to_string(size) + " entries for " + std::to_string(n) +
                 " cells");
    };
    cells("Flammable", g.Flammable().size());
    cells("BorderEmit", g.BorderEmit().size());
    cells("FireSpreaded", g.FireSpreaded().size());
    cells("HitPoint", g.HitPoint().size());
    cells("LifeTime", g.LifeTime().size());
    cells("Smoke", g.Smoke().size());
    cells("Positions", g.Positions().size());
    auto indexes = [&](const char* name, const std::vector<int>& list) {
        for (int i : list)
            if (i < 0 || static_cast<std::uint64_t>(i) >= n)
                fail(std::string("\"") + name + "\" holds the cell " + std::to_string(i) + ", outside 0.." +
                     std::to_string(n - 1));
    };
    indexes("FlammableIndexes", g.FlammableIndexes());
    indexes("FlammableIndexesHashSet", g.FlammableIndexesHashSet().Items());
    indexes("BorderIndexes", g.BorderIndexes());
    for (const auto& e : g.MeshToNodeMapping()) {
        if (e.key < 0) fail("\"MeshToNodeMapping\" has the negative mesh index " + std::to_string(e.key));
        indexes("MeshToNodeMapping", e.cells);
    }
    const Vector3& s = g.CellSize();
    // Comes before the lookups below, which divide by the cell size.
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(s[a]) || !(s[a] > 0.0f)) fail("\"CellSize\" is not finite and positive on every axis");
    const Vector3 &lo = g.Mins(), &hi = g.Maxs(), &dif = g.MaxsMinsDif();
    static constexpr const char* kAxis[3] = {"x", "y", "z"};
    for (int a = 0; a < 3; ++a) {
        if (!std::isfinite(lo[a]) || !std::isfinite(hi[a]) || !std::isfinite(dif[a]))
            fail("\"Mins\", \"Maxs\" and \"MaxsMinsDif\" are not finite on every axis");
        // A point's cell is (v - Mins) / CellSize per axis, which must fit a
        // 32-bit index for the points the fire looks up: its meshes' bounds
        // (up to Maxs) and its component's own place (the grid-space origin).
        const std::pair<float, const char*> points[] = {{hi[a], "\"Maxs\""}, {0.0f, "the fire's own position"}};
        for (const auto& [v, what] : points) {
            // With Mins -2, Maxs 8 and CellSize 0.5, Maxs lies 20 cells from Mins and the origin
            // 4.
            const float q = std::nearbyint((v - lo[a]) / s[a]);
            // Written as a negation so that a NaN quotient is refused too. The bounds are compared
            // as floats, before anything is cast to int.
            if (!(q > -2147483648.0f && q < 2147483648.0f)) {
                char cells[32];
                std::snprintf(cells, sizeof cells, "%g", static_cast<double>(q));
                fail(std::string("the cells are out of 32-bit index range along ") + kAxis[a] + ": " + what + " lies " +
                     cells + " cells from \"Mins\"");
            }
        }
        // Cells narrower than the float spacing at the grid's coordinates
        // cannot be told apart: every point of them looks up the same cell.
        if (lo[a] + s[a] == lo[a] || hi[a] + s[a] == hi[a])
            fail(std::string("the cells are narrower than the float spacing at \"Mins\" and \"Maxs\" along ") +
                 kAxis[a]);
    }
}

// Parses into a new grid, checks it and only then builds the hash set. It returns null for the
// text null and throws InvalidDataException when the text or the grid is refused.
std::shared_ptr<TevGridInfo> TevGridInfoJsonReader::Read(const std::string& text) {
    auto grid = std::make_shared<TevGridInfo>();
    GridSax sax(*grid);
    // The last argument asks for strict parsing: anything but white space after the grid object is
    // an error.
    const bool ok = Json::sax_parse(text, &sax, nlohmann::detail::input_format_t::json, true);
    if (!ok || !sax.error.empty()) throw InvalidDataException(sax.error.empty() ? "not a grid" : sax.error);
    // Tested before Validate, because nothing was read into the grid in this case.
    if (sax.isNull) return nullptr;
    Validate(*grid);
    const std::size_t n = grid->CellCount();
    // Validate ran before the set was filled, so the collected items get their own range check
    // here.
    for (int i : sax.hashSetItems)
        if (i < 0 || static_cast<std::size_t>(i) >= n)
            throw InvalidDataException("\"FlammableIndexesHashSet\" holds the cell " + std::to_string(i) +
                                       ", outside 0.." + std::to_string(n - 1));
    grid->SetFlammableIndexesHashSet(TevCellIndexSet(sax.hashSetItems.begin(), sax.hashSetItems.end()));
    return grid;
}

// Turns every failure into one log line and a null result. A caller therefore sees null both for a
// refused grid and for the text null; only the log tells them apart.
std::shared_ptr<TevGridInfo> TevGridInfoJsonReader::Read(const std::string& text, const std::string& sourceName) {
    try {
        return Read(text);
    } catch (const std::exception& e) {
        eng::Log::Error("Fire grid " + sourceName + " is not a valid grid and is not used: " + e.what());
        return nullptr;
    }
}

// A missing folder or file gives null without a log line, as there may simply be no grid yet. A
// file that cannot be read or is refused logs an error and gives null, and a missing file info
// throws.
std::shared_ptr<TevGridInfo> TevGridInfoJsonReader::Read() {
    if (!fileInfo) throw InvalidDataException(" cannot be 'null'");
    std::error_code ec;
    // The error code forms do not throw, so a path that cannot be examined counts as absent.
    if (!fs::is_directory(fileInfo->GetFullDirectoryPath(), ec)) return nullptr;
    const std::string path = fileInfo->GetFullPath();
    if (!fs::exists(path, ec)) return nullptr;
    // Only a regular file, and at most TevMaxGridFileBytes: a FIFO would
    // block the read, a link to a device would never end.
    std::string text, why;
    if (!eng::ReadDataFile(path, text, why, TevMaxGridFileBytes)) {
        eng::Log::Error("Fire grid file " + path + " cannot be read and is not used: it " + why);
        return nullptr;
    }
    return Read(text, "file " + path);
}

// ---- names ---------------------------------------------------------------------

std::string TevByDateGridInfoFileNameGenerator::Generate(const std::string& name, const DateTime& at) {
    char tmp[32];
    // Numbers are padded with zeros, so names with the same prefix sort by time: hour 9, minute 5
    // gives 09.05. There is no colon, which some platforms forbid in file names. Two names made
    // from the same prefix within one minute are equal.
    std::snprintf(tmp, sizeof tmp, "%04d.%02d.%02d %02d.%02d", at.Year(), at.Month(), at.Day(), at.Hour(), at.Minute());
    return name + "-" + tmp;
}

std::shared_ptr<TevGridInfo> TevGridInfoJsonStringExt::ReadJsonGridInfoByFileName(const std::string& name) {
    // Looks in the persistent folder, which is also where the writer puts a grid that was meant
    // for the resources.
    return TevGridInfoJsonReader(std::make_shared<TevPersistentGridInfoJsonFileInfo>(name)).Read();
}

}  // namespace tev
