package avmplus {
// The class of a value described as plain Objects and Arrays; `flags` picks
// the parts (the constants of this package).
internal native function describeTypeJSON(o:*, flags:uint):Object;
}
