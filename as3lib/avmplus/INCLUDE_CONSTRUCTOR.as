package avmplus {
public const INCLUDE_CONSTRUCTOR:uint = 128;
}
