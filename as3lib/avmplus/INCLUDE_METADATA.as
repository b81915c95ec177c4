package avmplus {
public const INCLUDE_METADATA:uint = 64;
}
