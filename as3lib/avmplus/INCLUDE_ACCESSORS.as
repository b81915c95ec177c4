package avmplus {
public const INCLUDE_ACCESSORS:uint = 16;
}
