; The benchmark image: forever, for each of the ROM banks 1-4, a checksum over its 16 KiB and
; a copy of 4 KiB of it into work RAM (64 KiB summed and 16 KiB copied per round), with the
; VBlank interrupt enabled and the LCD on.
.allow_gaps             ; test bodies leave room to spare
.bank 0
.body $0000, $00FF
.org $0040
.entry int_vblank
    push af
    ldh a, [$ff80]
    inc a
    ldh [$ff80], a
    pop af
    reti

.body $0100, $0103
.entry gb_main
    nop
    jp start

.org $0134
    db "TAMBRO BENCH"
.org $0143
    db $c0
.org $0147
    db $19, $02, $00    ; MBC5, 128 KiB, no RAM

.body $0150, $03FF
start:
    di
    ld sp, $dff0
    ld a, $01
    ldh [$ffff], a
    xor a
    ldh [$ff0f], a
    ei
.round:
    ld a, 1
.next_bank:
    push af
    ld [$2100], a
    call checksum
    ld a, e
    ld [$c000], a
    ld a, d
    ld [$c001], a
    call copy
    pop af
    inc a
    cp 5
    jr nz, .next_bank
    jr .round

; DE = the sum of the bytes 0x4000-0x7FFF.
checksum:
    ld de, 0
    ld hl, $4000
.loop:
    ld a, [hl+]
    add a, e
    ld e, a
    jr nc, .no_carry
    inc d
.no_carry:
    bit 7, h
    jr z, .loop
    ret

; Copies 0x4000-0x4FFF to 0xC100-0xD0FF.
copy:
    ld hl, $4000
    ld de, $c100
    ld bc, $1000
.loop:
    ld a, [hl+]
    ld [de], a
    inc de
    dec bc
    ld a, b
    or c
    jr nz, .loop
    ret

; Four banks of bytes to sum and copy.
.bank 1
.org $4000
    ds $4000, $11
.bank 2
.org $4000
    ds $4000, $5a
.bank 3
.org $4000
    ds $4000, $c3
.bank 4
.org $4000
    ds $4000, $e7
