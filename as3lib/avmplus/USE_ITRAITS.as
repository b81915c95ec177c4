package avmplus {
public const USE_ITRAITS:uint = 512;
}
