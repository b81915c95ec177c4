package avmplus {
public const INCLUDE_TRAITS:uint = 256;
}
