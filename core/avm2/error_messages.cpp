/*
 * Looks up the English template of an error number in one compile-time array, by binary search
 * over rows in strictly rising order of code. The order is proved while compiling, so the lookup
 * relies on it without a run-time check. error_message_text is the table that error.cpp starts
 * with: error_message reaches it through a function pointer, then fills the placeholders and puts
 * the number in front. Nothing here is written at run time, so no set-up call is needed and
 * several threads can look up numbers at once without a lock.
 */
#include "core/avm2/error_messages.hpp"

#include <algorithm>
#include <iterator>

namespace pennon_core::avm2 {

namespace {

// One template with its number. Rows are plain aggregates of literal types, which lets the array
// be constexpr and lets rows_sorted walk it in the compiler. A new message goes where its code
// calls for, between the next lower and the next higher one: a row for 1005 would stand between
// 1004 and 1006. No count has to be changed with it, since the size is taken from the array.
struct Row {
    // The search key, and the number that formatting prints after "Error #". The codes have gaps
    // and so cannot serve as an array index: 1004 is followed by 1006, and 1132 by 1502. Makers
    // pass these numbers as literals, so changing one here detaches the text from the failures
    // that ask for it.
    uint32_t code;
    // The digit of a placeholder picks the argument, whatever its place in the text: "%2 at token
    // %3 of %1 program" in 3620 prints the second argument first. Rewording may therefore move
    // placeholders freely, but renumbering them means changing the argument order in the makers as
    // well. Only one digit is read, so "%10" would be argument 1 followed by "0". error_message
    // takes these bytes as Latin-1, so a non-ASCII character stored as UTF-8 would come out as
    // several characters. Different codes may share a text, as 1069 and 1081 do.
    std::string_view text;
};

// By rising code.
constexpr Row kRows[] = {
    {1000, "The system is out of memory."},
    {1001, "The method %1 is not implemented."},
    {1002,
     "Number.toPrecision has a range of 1 to 21. Number.toFixed and Number.toExponential have a range of 0 to 20. "
     "Specified value is not within expected range."},
    {1003, "The radix argument must be between 2 and 36; got %1."},
    {1004, "Method %1 was invoked on an incompatible object."},
    {1006, "%1 is not a function."},
    {1007, "Instantiation attempted on a non-constructor."},
    {1009, "Cannot access a property or method of a null object reference."},
    {1010, "A term is undefined and has no properties."},
    {1011, "Method %1 contained illegal opcode %2 at offset %3."},
    {1013, "Cannot call OP_findproperty when scopeDepth is 0."},
    {1014, "Class %1 could not be found."},
    {1015, "Method %1 cannot set default xml namespace"},
    {1016, "Descendants operator (..) not supported on type %1."},
    {1019, "Getscopeobject %1 is out of bounds."},
    {1020, "Code cannot fall off the end of a method."},
    {1021, "At least one branch target was not on a valid instruction in the method."},
    {1023, "Stack overflow occurred."},
    {1024, "Stack underflow occurred."},
    {1025, "An invalid register %1 was accessed."},
    {1026, "Slot %1 exceeds slotCount=%2 of %3."},
    {1027, "Method_info %1 exceeds method_count=%2."},
    {1030, "Stack depth is unbalanced. %1 != %2."},
    {1031, "Scope depth is unbalanced. %1 != %2."},
    {1032, "Cpool index %1 is out of range %2."},
    {1033, "Cpool entry %1 is wrong type."},
    {1034, "Type Coercion failed: cannot convert %1 to %2."},
    {1035, "Illegal super expression found in method %1."},
    {1037, "Cannot assign to a method %1 on %2."},
    {1040, "The right-hand side of instanceof must be a class or function."},
    {1041, "The right-hand side of operator must be a class."},
    {1043, "Invalid code_length=%1."},
    {1047, "No entry point was found."},
    {1050, "Cannot convert %1 to primitive."},
    {1051, "Illegal early binding access to %1."},
    {1052, "Invalid URI passed to %1 function."},
    {1053, "Illegal override of %1 in %2."},
    {1054, "Illegal range or target offsets in exception handler."},
    {1056, "Cannot create property %1 on %2."},
    {1058, "Illegal operand type: %1 must be %2."},
    {1059, "ClassInfo-%1 is referenced before definition."},
    {1060, "ClassInfo %1 exceeds class_count=%2."},
    {1063, "Argument count mismatch on %1. Expected %2, got %3."},
    {1064, "Cannot call method %1 as constructor."},
    {1065, "Variable %1 is not defined."},
    {1066, "The form function('function body') is not supported."},
    {1068, "%1 and %2 cannot be reconciled."},
    {1069, "Property %1 not found on %2 and there is no default value."},
    {1070, "Method %1 not found on %2"},
    {1072, "Disp_id 0 is illegal."},
    {1074, "Illegal write to read-only property %1 on %2."},
    {1075, "Math is not a function."},
    {1076, "Math is not a constructor."},
    {1077, "Illegal read of write-only property %1 on %2."},
    {1078, "Illegal opcode/multiname combination: %1<%2>."},
    {1079, "Native methods are not allowed in loaded code."},
    {1080, "Illegal value for namespace."},
    {1081, "Property %1 not found on %2 and there is no default value."},
    {1083, "The prefix \"%1\" for element \"%2\" is not bound."},
    {1084, "Element or attribute (\"%1\") does not match QName production: QName::=(NCName':')?NCName."},
    {1085, "The element type \"%1\" must be terminated by the matching end-tag \"</%2>\"."},
    {1086, "The %1 method only works on lists containing one item."},
    {1087, "Assignment to indexed XML is not allowed."},
    {1088, "The markup in the document following the root element must be well-formed."},
    {1089, "Assignment to lists with more than one item is not supported."},
    {1090, "XML parser failure: element is malformed."},
    {1091, "XML parser failure: Unterminated CDATA section."},
    {1092, "XML parser failure: Unterminated XML declaration."},
    {1093, "XML parser failure: Unterminated DOCTYPE declaration."},
    {1094, "XML parser failure: Unterminated comment."},
    {1095, "XML parser failure: Unterminated attribute."},
    {1096, "XML parser failure: Unterminated element."},
    {1097, "XML parser failure: Unterminated processing instruction."},
    {1098, "Illegal prefix %1 for no namespace."},
    {1100, "Cannot supply flags when constructing one RegExp from another."},
    {1103, "Class %1 cannot extend final base class."},
    {1104, "Attribute \"%1\" was already specified for element \"%2\"."},
    {1107, "The ABC data is corrupt, attempt to read out of bounds."},
    {1108, "The OP_newclass opcode was used with the incorrect base class."},
    {1110, "%1 cannot extend %2."},
    {1111, "%1 cannot implement %2."},
    {1112, "Argument count mismatch on class coercion.  Expected 1, got %1."},
    {1113, "OP_newactivation used in method without NEED_ACTIVATION flag."},
    {1115, "%1 is not a constructor."},
    {1116, "second argument to Function.prototype.apply must be an array."},
    {1117, "Invalid XML name: %1."},
    {1118, "Illegal cyclical loop between nodes."},
    {1119, "Delete operator is not supported with operand of type %1."},
    {1120, "Cannot delete property %1 on %2."},
    {1123, "Filter operator not supported on type %1."},
    {1124, "OP_hasnext2 requires object and index to be distinct registers."},
    {1125, "The index %1 is out of range %2."},
    {1126, "Cannot change the length of a fixed Vector."},
    {1127, "Type application attempted on a non-parameterized type."},
    {1128, "Incorrect number of type parameters for %1. Expected %2, got %3."},
    {1129, "Cyclic structure cannot be converted to JSON string."},
    {1131, "Replacer argument to JSON stringifier must be an array or a two parameter function."},
    {1132, "Invalid JSON parse input."},
    {1502, "A script has executed for longer than the default timeout period of 15 seconds."},
    {1504, "End of file."},
    {1506, "The specified range is invalid."},
    {1507, "Argument %1 cannot be null."},
    {1508, "The value specified for argument %1 is invalid."},
    {2001, "Too few arguments were specified; got %1, %2 expected."},
    {2002, "Operation attempted on invalid socket."},
    {2003, "Invalid socket port number specified."},
    {2004, "One of the parameters is invalid."},
    {2005, "Parameter %1 is of the incorrect type. Should be type %2."},
    {2006, "The supplied index is out of bounds."},
    {2007, "Parameter %1 must be non-null."},
    {2008, "Parameter %1 must be one of the accepted values."},
    {2012, "%1 class cannot be instantiated."},
    {2015, "Invalid BitmapData."},
    {2017, "Only trusted local files may cause the Flash Player to exit."},
    {2022, "Class %1 must inherit from DisplayObject to link to a symbol."},
    {2023, "Class %1 must inherit from Sprite to link to the root."},
    {2024, "An object cannot be added as a child of itself."},
    {2025, "The supplied DisplayObject must be a child of the caller."},
    {2027, "Parameter %1 must be a non-negative number; got %2."},
    {2030, "End of file was encountered."},
    {2037, "Functions called in incorrect sequence, or earlier call was unsuccessful."},
    {2058, "There was an error decompressing the data."},
    {2066, "The Timer delay specified is out of range."},
    {2067,
     "The ExternalInterface is not available in this container. ExternalInterface requires Internet Explorer ActiveX, "
     "Firefox, Mozilla 1.7.5 and greater, or other browsers that support NPRuntime."},
    {2071, "The Stage class does not implement this property or method."},
    {2078, "The name property of a Timeline-placed object cannot be modified."},
    {2082, "Connect failed because the object is already connected."},
    {2083, "Close failed because the object is not connected."},
    {2084, "The AMF encoding of the arguments cannot exceed 40K."},
    {2085, "Parameter %1 must be non-empty string."},
    {2094, "Event dispatch recursion overflow."},
    {2097, "The FileFilter Array is not in the correct format."},
    {2099, "The loading object is not sufficiently loaded to provide this information."},
    {2108, "Scene %1 was not found."},
    {2109, "Frame label %1 not found in scene %2."},
    {2122,
     "Security sandbox violation: %1: %2 cannot access %3. A policy file is required, but the checkPolicyFile flag was "
     "not set when this media was loaded."},
    {2123, "Security sandbox violation: %1: %2 cannot access %3. No policy files granted access."},
    {2126, "NetConnection object must be connected."},
    {2130, "Unable to flush SharedObject."},
    {2134, "Cannot create SharedObject."},
    {2136, "The SWF file %1 contains invalid data."},
    {2146,
     "Security sandbox violation: %1 cannot call %2 because the HTML/container parameter allowNetworking has the value "
     "%3."},
    {2149, "Security sandbox violation: %1 cannot make fscommand calls to %2 (allowScriptAccess is %3)."},
    {2150, "An object cannot be added as a child to one of it's children (or children's children, etc.)."},
    {2162, "The Shader output type is not compatible for this operation."},
    {2165, "The Shader input %1 does not have enough data."},
    {2174, "Only one download, upload, load or save operation can be active at a time on each FileReference."},
    {2175, "One or more elements of the content of the TextBlock has a null ElementFormat."},
    {2180,
     "It is illegal to move AVM1 content (AS1 or AS2) to a different part of the displayList when it has been loaded "
     "into AVM2 (AS3) content."},
    {2182, "Invalid fieldOfView value.  The value must be greater than 0 and less than 180."},
    {2183, "Scale values must not be zero."},
    {2186, "Invalid focalLength %1."},
    {2187,
     "Invalid orientation style %1.  Value must be one of 'Orientation3D.EULER_ANGLES', 'Orientation3D.AXIS_ANGLE', or "
     "'Orientation3D.QUATERNION'."},
    {3612, "Programs must be in little endian format."},
    {3615, "AGAL validation failed: Program size below minimum length for %1 program."},
    {3620, "AGAL validation failed: Invalid opcode, value out of range: %2 at token %3 of %1 program."},
    {3638,
     "AGAL validation failed: Sampler register only allowed as second operand in texture instructions for %2 at token "
     "%3 of %1 program."},
    {3639,
     "AGAL validation failed: Indirect addressing only allowed in vertex programs for %2 at token %3 of %1 program."},
    {3640,
     "AGAL validation failed: Indirect addressing only allowed into constant registers for %2 at token %3 of %1 "
     "program."},
    {3646, "AGAL validation failed: Can not read from output register for %2 at token %3 of %1 program."},
    {3649, "AGAL validation failed: Sampler registers can not be written to for %2 at token %3 of %1 program."},
    {3651, "AGAL validation failed: Attribute registers can not be written to for %2 at token %3 of %1 program."},
    {3652, "AGAL validation failed: Constant registers can not be written to for %2 at token %3 of %1 program."},
    {3669, "Bad input size."},
    {3670, "Buffer too big."},
    {3671, "Buffer has zero size."},
    {3691, "Resource limit for this resource type exceeded."},
    {3692, "All buffers need to be cleared every frame before drawing."},
    {3696,
     "AGAL validation failed: Second use of sampler register needs to specify the exact same properties. At token %3 "
     "of %1 program."},
    {3699, "Requested Operation failed to complete"},
    {3702, "Context3D not available."},
    {3749, "AGAL validation failed: Depth output register index out of bounds for %2 at token %3 of %1 program."},
    {3771, "2D textures need to have surfaceSelector = 0."},
    {3772, "Cube textures need to have surfaceSelector [0..5]."},
    {3773, "Rectangle textures need to have surfaceSelector = 0."},
    {3780, "Requested width of backbuffer is not in allowed range %1 to %2."},
    {3781, "Requested height of backbuffer is not in allowed range %1 to %2."},
    {3783, "A Stage object cannot be added as the child of another object."},
};

// Compares each row with the one before it, which is enough to order the whole array. The test is
// strict, so equal codes fail as well: with two rows for one number the lookup would return the
// first and never reach the second. If 1006 stood before 1004, that pair would give 1006 >= 1004
// and the result would be false.
constexpr bool rows_sorted() {
    // Starts at 1 so that i - 1 is a valid index in the first round. A single row would have no
    // pair to compare and would count as sorted.
    for (size_t i = 1; i < std::size(kRows); ++i)
        if (kRows[i - 1].code >= kRows[i].code) return false;
    return true;
}
// Stops the build when a row is out of place or a code is doubled. Without this the mistake would
// be silent: std::lower_bound needs the rows ordered by code, and on unsorted rows it can miss a
// number that is present, which would then format as a bare "Error #N" without its text.
static_assert(rows_sorted());

}  // namespace

// Has the signature of ErrorMessageTable in error.hpp, whose pointer starts out aimed at this
// function, so parameter and return type cannot change here alone. The view returned points into a
// string literal and stays valid for the whole run, so callers may keep it without a copy. A
// number without a row is an ordinary result: 1005 gives nullopt, and error_message then writes
// "Error #1005" and leaves the arguments unused.
std::optional<std::string_view> error_message_text(uint32_t code) noexcept {
    // Finds the first row whose code is not less than the one asked for. The comparison takes a
    // row on the left and a bare number on the right, the order in which std::lower_bound passes
    // them, so no dummy Row has to be built for the search.
    const auto it =
        std::lower_bound(std::begin(kRows), std::end(kRows), code, [](const Row& r, uint32_t c) { return r.code < c; });
    // The search gives a position, not a match, so both tests are needed. For 1005 it stops at the
    // row of 1006, and the codes differ. For 4000 it passes the last row, 3783, and gives the end,
    // which must not be dereferenced; that is why the end test comes first.
    if (it == std::end(kRows) || it->code != code) return std::nullopt;
    // Reached only on an exact hit: 1009 stops at its own row and yields the null reference text.
    // Templates such as that of 1006 leave here with "%1" still in them, to be filled by
    // format_error_message_internal.
    return it->text;
}

// Counts rows, not the numbers up to the highest code; because of the gaps it is no bound for a
// loop over codes. It is taken from the array's type, so it follows each added or removed row by
// itself.
size_t error_message_count() noexcept { return std::size(kRows); }

}  // namespace pennon_core::avm2
