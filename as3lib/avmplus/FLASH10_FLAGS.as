package avmplus {
public const FLASH10_FLAGS:uint = 1535;
}
