package avmplus {
public const INCLUDE_BASES:uint = 2;
}
