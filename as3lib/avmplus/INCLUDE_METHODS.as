package avmplus {
public const INCLUDE_METHODS:uint = 32;
}
