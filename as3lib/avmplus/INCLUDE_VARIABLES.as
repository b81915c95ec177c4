package avmplus {
public const INCLUDE_VARIABLES:uint = 8;
}
