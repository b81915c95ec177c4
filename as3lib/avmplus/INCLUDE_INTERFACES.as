package avmplus {
public const INCLUDE_INTERFACES:uint = 4;
}
