// Stand-in until client/conversation/inquiry/types.ts (owner: privacy) lands; replace with its import.
export interface Inquiry {
  id: string;
  turnId: string;
  issuedAt: string;
  state: string;
  kind: string;
  decidedAt?: string;
  decidedBy?: string;
}

export interface InquiryAnswer {
  inquiryId: string;
  disposition: 'accepted' | 'declined' | 'dismissed' | 'follow-up' | 'answered';
  answers: unknown[];
  decidedAt: string;
  decidedBy: string;
  scope?: 'always';
}
