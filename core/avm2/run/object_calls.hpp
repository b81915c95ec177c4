#pragma once
// What needs calls of the object model: reading and writing properties whose
// traits are methods or accessors, calling and constructing values, running
// initialisers and scripts, conversions that call `toString` and `valueOf`,
// and turning the errors the machine raises into error objects.
#include <optional>

#include "core/avm2/run/activation.hpp"
#include "core/avm2/translation_unit.hpp"

namespace pennon_core::avm2 {

// The vtable a static lookup on the value uses (a primitive's class).
VTable value_vtable(Avm2& m, Value v);
// The prototype a primitive's lookups continue in.
std::optional<Object> primitive_prototype(Avm2& m, Value v);
// The class object of a loaded class, running its defining script when needed.
Result<ClassObject> class_object_of(Avm2& m, Class cls);
// Vector applied to the parameter (null for `*`), made once.
Result<ClassObject> vector_application(Avm2& m, ClassObject vector, Class param);

Result<Value> get_property_value(Avm2& m, Value recv, const Multiname& name, pennon_gc::Gc<Multiname> pooled = {});
Result<void> set_property_value(Avm2& m, Value recv, const Multiname& name, Value v,
                                pennon_gc::Gc<Multiname> pooled = {});
Result<void> init_property_value(Avm2& m, Value recv, const Multiname& name, Value v);
Result<Value> call_property_value(Avm2& m, Value recv, const Multiname& name, FunctionArgs args, bool lex,
                                  pennon_gc::Gc<Multiname> pooled = {});

// Calls a method of the object's vtable by dispatch id.
Result<Value> call_method_disp(Avm2& m, Value recv, uint32_t disp, FunctionArgs args);
// A closure over the method of that dispatch id, bound to the receiver.
Value bound_method_closure(Avm2& m, Value recv, uint32_t disp);
// Calls a function value, a class object (its call handler or a conversion)
// or raises #1006.
Result<Value> call_value(Avm2& m, Value f, Value receiver, FunctionArgs args);
// Constructs a class object or function object, else #1007.
Result<Value> construct_value(Avm2& m, Value ctor, FunctionArgs args);
Result<Value> construct_class(Avm2& m, ClassObject c, FunctionArgs args);
// Runs the instance initialiser of the class on the receiver.
Result<void> call_init(Avm2& m, ClassObject c, Value receiver, FunctionArgs args);
Result<void> run_class_initializer(Avm2& m, ClassObject c);
// Fills the system-class registry from the loaded library (set-up's last step).
Result<void> init_system_classes(Avm2& m);
// Marks and initialises a script on its first use.
Result<void> ensure_script_initialized(Avm2& m, Script s);

// An array of the values.
Object new_array(Avm2& m, std::vector<Value> items);

// Conversions that may call into script.
Result<Value> coerce_value_to_type(Avm2& m, Value v, Class cls);
Result<Value> to_primitive(Avm2& m, Value v, bool hint_string);
Result<AvmString> to_string_full(Avm2& m, Value v);
Result<double> to_number_full(Avm2& m, Value v);
// Stores whose declared type converts: an object bound for an int, uint,
// Number or String slot or Vector element goes through its valueOf or
// toString here, so that the object model's store meets a primitive.
Result<void> set_slot_value(Avm2& m, Object o, uint32_t slot, Value v);
Result<void> set_vector_element(Avm2& m, Object o, uint64_t index, Value v);

// #1010 for undefined, #1009 for null, naming the property when given.
Error null_receiver_error(Avm2& m, Value v, const Multiname* name);
// The class a primitive's lookups use (Number for every number); none for
// objects, null and undefined.
Class primitive_class(Avm2& m, Value v);
Error corrupt_error();
inline Error make_corrupt_error() { return corrupt_error(); }
Error type_error(uint32_t code, std::initializer_list<WStr> args);

// A readable text of an error: the raised text, or the thrown value's string.
std::string describe_error(Avm2& m, Error& e);

// The value a handler tests and receives: raised errors become error objects.
Value error_to_value(Avm2& m, Error& e);

}  // namespace pennon_core::avm2
