package avmplus {
public const HIDE_OBJECT:uint = 1024;
}
